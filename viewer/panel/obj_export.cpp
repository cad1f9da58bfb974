#include "viewer/panel/obj_export.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <span>

#include "shared/file_io.h"
#include "viewer/scene/model_transform.h"

namespace kestrel {
namespace {

void appendFloat(std::string& out, float value) {
    char buffer[32];
    // Shortest text that reads back as the same float, whatever the locale.
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    out.append(buffer, result.ptr);
}

void appendLine(std::string& out, const char* tag, std::initializer_list<float> values) {
    out += tag;
    for (float v : values) {
        out += ' ';
        appendFloat(out, v);
    }
    out += '\n';
}

// Material names may not hold spaces.
std::string materialName(const Mesh& mesh) {
    return "mesh_" + std::to_string(mesh.id);
}

bool exportable(const Mesh& mesh) {
    return mesh.kind == MeshKind::Sculpt && mesh.isVisible() && !mesh.vertices.empty() &&
           mesh.normals.size() == mesh.vertices.size() &&
           mesh.texCoords.size() == mesh.vertices.size() &&
           std::all_of(mesh.indices.begin(), mesh.indices.end(),
                       [&](uint32_t index) { return index < mesh.vertices.size(); });
}

void appendMaterial(std::string& mtl, const Scene& scene, const Mesh& mesh) {
    mtl += "\nnewmtl " + materialName(mesh) + "\n";
    // The grey the display pass gives the mesh, which the texture is modulated with.
    const float grey = sculptGrey(mesh);
    appendLine(mtl, "Kd", {grey, grey, grey});
    const ImageBuffer* texture = mesh.textureId == -1 ? nullptr : scene.findImage(mesh.textureId);
    if (texture && texture->source == ImageSource::File && !texture->path.empty()) {
        // Absolute, since readers resolve relative names against the MTL's folder.
        std::error_code ec;
        auto path = std::filesystem::absolute(texture->path, ec);
        mtl += "map_Kd " + (ec ? texture->path : path.string()) + "\n";
    }
}

void appendMesh(std::string& obj, Mesh& mesh, int64_t firstVertex) {
    const Matrix4 model = modelMatrix(mesh);
    const Matrix4 normals = normalMatrix(model);
    const bool mirrored = determinant3(model) < 0;

    obj += "o " + mesh.name + "\n";
    for (const Vec3& v : mesh.vertices) {
        const Vec3 p = transformCoord(v, model);
        appendLine(obj, "v", {p.x, p.y, p.z});
    }
    for (const Vec2& t : mesh.texCoords) {
        // Our textures put picture row 0 at t = 0; OBJ readers put it at t = 1.
        appendLine(obj, "vt", {t.s, 1.0f - t.t});
    }
    for (const Vec3& n : mesh.normals) {
        const Vec3 r = normalised(transformDirection(n, normals));
        appendLine(obj, "vn", {-r.x, -r.y, -r.z});
    }
    obj += "usemtl " + materialName(mesh) + "\n";
    // The viewer lights sculpt meshes from the origin, inside the shape, so
    // their normals point away from the counter-clockwise (front) side of the
    // triangles. OBJ readers light the front side, so the normals are written
    // reversed (above) and the corners keep the order the viewer draws; a
    // mirroring scale turns the winding over by itself.
    const std::array<size_t, 3> corners =
        mirrored ? std::array<size_t, 3>{0, 2, 1} : std::array<size_t, 3>{0, 1, 2};
    for (size_t i = 0; i + 2 < mesh.indices.size(); i += 3) {
        obj += 'f';
        for (size_t k : corners) {
            const std::string index = std::to_string(firstVertex + 1 + mesh.indices[i + k]);
            obj += ' ' + index + '/' + index + '/' + index;
        }
        obj += '\n';
    }
}

std::span<const uint8_t> bytesOf(const std::string& text) {
    return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

}  // namespace

ObjText buildObjText(Scene& scene, const std::string& mtlFileName) {
    ObjText text;
    text.obj = "# Sculpt meshes exported by kestrelview\nmtllib " + mtlFileName + "\n";
    text.mtl = "# Materials of the sculpt meshes exported by kestrelview\n";
    int64_t vertexCount = 0;
    for (int32_t i = 0; i < scene.meshCount(); ++i) {
        Mesh& mesh = *scene.meshAt(i);
        if (!exportable(mesh)) {
            continue;
        }
        appendMesh(text.obj, mesh, vertexCount);
        appendMaterial(text.mtl, scene, mesh);
        vertexCount += mesh.vertexCount();
    }
    return text;
}

std::string mtlPathFor(const std::string& objPath) {
    std::filesystem::path path(objPath);
    std::string extension = path.extension().string();
    for (char& c : extension) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    if (extension == ".obj") {
        path.replace_extension(".mtl");
        return path.string();
    }
    return objPath + ".mtl";
}

bool exportObj(Scene& scene, const std::string& objPath, std::string& error) {
    const std::string mtlPath = mtlPathFor(objPath);
    const ObjText text = buildObjText(scene, std::filesystem::path(mtlPath).filename().string());
    // The materials first, so that a written OBJ never names a missing MTL.
    return writeFileAtomically(mtlPath, bytesOf(text.mtl), error) &&
           writeFileAtomically(objPath, bytesOf(text.obj), error);
}

}  // namespace kestrel
