#pragma once
// Whole-degree rotation matrices built from the game's sine and cosine tables.

#include <array>
#include <cstddef>
#include <cstdint>

namespace vumo {

// 4x4 doubles; row 4 is always (0, 0, 0, 1). m[r][c], rows and columns from 0.
struct TMatrix {
    std::array<std::array<double, 4>, 4> m{};
};

// One sine and one cosine per whole degree from -460 to 460.
struct TrigTables {
    static constexpr int32_t kMinDegree = -460;
    static constexpr int32_t kMaxDegree = 460;
    static constexpr size_t kSize = kMaxDegree - kMinDegree + 1;  // 921

    std::array<double, kSize> sine{};
    std::array<double, kSize> cosine{};

    // Angles outside the table's range are a caller's fault; they are clamped to its ends so
    // that no read ever leaves the table.
    double Sin(int32_t degrees) const { return sine[Index(degrees)]; }
    double Cos(int32_t degrees) const { return cosine[Index(degrees)]; }

    static size_t Index(int32_t degrees) {
        if (degrees < kMinDegree) degrees = kMinDegree;
        if (degrees > kMaxDegree) degrees = kMaxDegree;
        return static_cast<size_t>(degrees - kMinDegree);
    }
};

// Fills both tables, from -460 up to 460, the sine entry before the cosine entry of each degree.
void FillTrigTables(TrigTables& tables);

// The tables as the game fills them, built once on first use.
const TrigTables& StandardTrigTables();

// Rx(a)·Ry(b)·Rz(c) with each row r scaled by s_r, and translation (tx, ty, tz).
TMatrix BuildMatrix(const TrigTables& trig, int32_t a, int32_t b, int32_t c, double sx, double sy,
                    double sz, double tx, double ty, double tz);

// Row r of M applied to (x, y, z): m_r1·x + m_r2·y + m_r3·z (+ t_r for a point), summed in
// that order. All three results come from the old x, y, z.
inline void ApplyAsPoint(const TMatrix& mat, double& x, double& y, double& z) {
    const auto& m = mat.m;
    const double nx = m[0][0] * x + m[0][1] * y + m[0][2] * z + m[0][3];
    const double ny = m[1][0] * x + m[1][1] * y + m[1][2] * z + m[1][3];
    const double nz = m[2][0] * x + m[2][1] * y + m[2][2] * z + m[2][3];
    x = nx;
    y = ny;
    z = nz;
}

inline void ApplyAsDirection(const TMatrix& mat, double& x, double& y, double& z) {
    const auto& m = mat.m;
    const double nx = m[0][0] * x + m[0][1] * y + m[0][2] * z;
    const double ny = m[1][0] * x + m[1][1] * y + m[1][2] * z;
    const double nz = m[2][0] * x + m[2][1] * y + m[2][2] * z;
    x = nx;
    y = ny;
    z = nz;
}

}  // namespace vumo
