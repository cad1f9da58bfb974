#pragma once
// Where a mesh is drawn: its model transform, defined once for the GL
// picture and for everything that computes the same placement on the CPU
// (the OBJ export), so that the two cannot drift apart. Also the grey a
// sculpt mesh is drawn in.

#include <array>

#include "shared/math3d.h"
#include "viewer/scene/mesh.h"

namespace kestrel {

struct ModelStep {
    enum class Kind { Translate, Rotate, Scale };
    Kind kind = Kind::Translate;
    Vec3 value{0, 0, 0};  // offset, rotation axis or scale factors
    float degrees = 0;    // Rotate only
};

// The steps in the order they are multiplied onto the modelview: move, turn
// about X, about Y, about Z, then scale (with the peer's scale). A vertex
// goes through them last to first. Rounds the mesh's move to hundredths
// first, as every placement of the mesh does.
std::array<ModelStep, 5> modelSteps(Mesh& mesh);

// The same transform as one row-vector matrix (p * M).
Matrix4 modelMatrix(Mesh& mesh);

// The colour a sculpt mesh is drawn with (and its texture modulated by):
// a lighter grey for the selected mesh.
float sculptGrey(const Mesh& mesh);

}  // namespace kestrel
