#pragma once
// Three pieces linked as the loader leaves them: each new one in front, so the list runs C, B, A.

#include "model/model.h"

namespace vumo::testing {

struct ThreePieces {
    Scene scene;
    TStein* a;
    TStein* b;
    TStein* c;
    ThreePieces() {
        a = &scene.stoneStore.emplace_back();
        b = &scene.stoneStore.emplace_back();
        c = &scene.stoneStore.emplace_back();
        c->next = b;
        b->next = a;
        b->prev = c;
        a->prev = b;
        scene.pieces = c;
        scene.currentPiece = c;
    }
};

}  // namespace vumo::testing
