#pragma once
// Wavefront OBJ of the scene's visible sculpt meshes as the view draws them:
// positions and normals after each mesh's model transform, texture
// coordinates the way up OBJ readers expect, one object per mesh, and an
// MTL file with one material per mesh naming its texture file.

#include <string>

#include "viewer/scene/mesh.h"
#include "viewer/scene/scene.h"

namespace kestrel {

struct ObjText {
    std::string obj;
    std::string mtl;
};

// The two files' text; the OBJ refers to the materials as `mtlFileName`.
// Rounds the exported meshes' `move` as drawing would.
ObjText buildObjText(Scene& scene, const std::string& mtlFileName);

// Writes `objPath` and, beside it, the MTL file (the path with its ".obj"
// replaced by ".mtl", or ".mtl" appended), each atomically.
bool exportObj(Scene& scene, const std::string& objPath, std::string& error);

// The MTL path exportObj writes for `objPath`.
std::string mtlPathFor(const std::string& objPath);

}  // namespace kestrel
