#pragma once
// Builds face-library and scene texts in memory, with the CR LF line ends the game reads.

#include <initializer_list>
#include <string>

#include "model/face_library.h"

namespace vumo::testing {

inline std::string Crlf(std::initializer_list<std::string> lines) {
    std::string text;
    for (const std::string& line : lines) text += line + "\r\n";
    return text;
}

// A cube line that uses the same template and colours on all six sides.
inline std::string CubeLine(int i, int j, int k, const std::string& face,
                            const std::string& colours = "FF0000,00FF00") {
    std::string line = std::to_string(i) + "," + std::to_string(j) + "," + std::to_string(k);
    for (int side = 0; side < 6; ++side) line += "," + face + "," + colours;
    return line;
}

// sq: one triangle spanning half its side, slot 1. two: two triangles, slots 1 and 2. dot: one
// triangle collapsed on the side's reference point. four: t1..t4, told apart by the first
// vertex's x (35, 70, 105, 140 units). odd: one triangle of colour slot 3.
inline FaceLibrary TestLibrary() {
    FaceLibrary library;
    ParseFaceLibrary(library, Crlf({
                                  "/ test templates",
                                  "sq,1",
                                  "-50,-50,0,50,-50,0,50,50,0,1",
                                  "two,2",
                                  "-50,-50,0,50,-50,0,50,50,0,1",
                                  "-50,-50,0,50,50,0,-50,50,0,2",
                                  "dot,1",
                                  "0,0,0,0,0,0,0,0,0,1",
                                  "four,4",
                                  "100,0,0,0,0,0,0,0,0,1",
                                  "200,0,0,0,0,0,0,0,0,1",
                                  "300,0,0,0,0,0,0,0,0,1",
                                  "400,0,0,0,0,0,0,0,0,1",
                                  "odd,1",
                                  "0,0,0,0,0,0,0,0,0,3",
                              }));
    return library;
}

}  // namespace vumo::testing
