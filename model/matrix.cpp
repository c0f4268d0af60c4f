/*
 * Tabulates sine and cosine for whole degrees and builds 4x4 transforms from the tables.
 * BuildMatrix reads whichever tables it is handed, so they must be filled first;
 * StandardTrigTables supplies one shared, filled set.
 */
#include "model/matrix.h"

#include <cmath>
#include <numbers>

namespace vumo {

void FillTrigTables(TrigTables& tables) {
    for (int32_t d = TrigTables::kMinDegree; d <= TrigTables::kMaxDegree; ++d) {
        const double radians = d * 2.0 * std::numbers::pi / 360.0;
        const size_t i = TrigTables::Index(d);
        tables.sine[i] = std::sin(radians);
        tables.cosine[i] = std::cos(radians);
    }
}

const TrigTables& StandardTrigTables() {
    // Initialised once even if several threads arrive together.
    static const TrigTables tables = [] {
        TrigTables t;
        FillTrigTables(t);
        return t;
    }();
    return tables;
}

TMatrix BuildMatrix(const TrigTables& trig, int32_t a, int32_t b, int32_t c, double sx, double sy,
                    double sz, double tx, double ty, double tz) {
    const double ca = trig.Cos(a), sa = trig.Sin(a);
    const double cb = trig.Cos(b), sb = trig.Sin(b);
    const double cc = trig.Cos(c), sc = trig.Sin(c);
    TMatrix r;
    auto& m = r.m;
    // Each scale multiplies the rotation part of its row but not the translation: with zero
    // angles, sx = 2 and tx = 5, x = 3 becomes 11.
    m[0] = {sx * cb * cc, sx * cb * sc, sx * sb, tx};
    m[1] = {sy * (-sa * sb * cc - ca * sc), sy * (-sa * sb * sc + ca * cc), sy * sa * cb, ty};
    m[2] = {sz * (-ca * sb * cc + sa * sc), sz * (-ca * sb * sc - sa * cc), sz * ca * cb, tz};
    m[3] = {0.0, 0.0, 0.0, 1.0};
    return r;
}

}  // namespace vumo
