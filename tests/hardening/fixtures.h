#pragma once
// A small, complete set of game files: a face library, a scene with two pieces, both images.
// Each bad-input case starts from it and breaks one thing.

#include <string>

#include "tests/support/program.h"

namespace vumo::testing {

using test::RunOptions;
using test::RunProgram;
using test::RunResult;
using test::WriteFile;
using TempDir = test::Sandbox;

// Every line ends in CR LF, as the formats require.
inline std::string Lines(std::initializer_list<const char*> lines) {
    std::string text;
    for (const char* line : lines) text += std::string(line) + "\r\n";
    return text;
}

inline std::string GoodFaceLibrary() {
    return Lines({"/ a square of two triangles, one per colour", "voll,2",
                  "-50,-50,0,50,-50,0,50,50,0,1", "-50,-50,0,50,50,0,-50,50,0,2", "leer,0"});
}

inline constexpr const char* kCube =
    "voll,FF0000,800000,voll,00FF00,008000,voll,0000FF,000080,"
    "voll,FFFF00,808000,voll,00FFFF,008080,voll,FF00FF,800080";

inline std::string CubeLine(const char* indices) {
    return std::string(indices) + "," + kCube;
}

// N = 4: a ground floor of three cubes and two one-cube pieces.
inline std::string GoodScene() {
    return "spielraumgroesse,4\r\n"
           "grundsteine,1\r\n"
           "boden,3\r\n" +
           CubeLine("1,1,1") + "\r\n" + CubeLine("2,1,1") + "\r\n" + CubeLine("1,1,2") +
           "\r\n"
           "spielsteine,2\r\n"
           "eins,1\r\n" +
           CubeLine("2,2,2") + "\r\n" + "zwei,1\r\n" + CubeLine("3,2,3") + "\r\n";
}

inline constexpr size_t kBackdropBytes = 600 * 600 * 2;
inline constexpr size_t kPanelBytes = 200 * 600 * 2;

// The files the game reads from its current folder; the scene is "scene001.vum".
inline void WriteGoodGame(const TempDir& dir) {
    WriteFile(dir / "seiten.dat", GoodFaceLibrary());
    WriteFile(dir / "scene001.vum", GoodScene());
    WriteFile(dir / "sterne.dat", std::string(kBackdropBytes, '\x21'));
    WriteFile(dir / "steuerung.dat", std::string(kPanelBytes, '\x42'));
}

}  // namespace vumo::testing
