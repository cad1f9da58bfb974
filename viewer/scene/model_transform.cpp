#include "viewer/scene/model_transform.h"

namespace kestrel {

std::array<ModelStep, 5> modelSteps(Mesh& mesh) {
    using Kind = ModelStep::Kind;
    mesh.roundMoveToHundredths();
    return {{
        {Kind::Translate, mesh.move, 0},
        {Kind::Rotate, {1, 0, 0}, mesh.rotate.x},
        {Kind::Rotate, {0, 1, 0}, mesh.rotate.y},
        {Kind::Rotate, {0, 0, 1}, mesh.rotate.z},
        {Kind::Scale,
         {mesh.scale.x * mesh.peerScale.x, mesh.scale.y * mesh.peerScale.y,
          mesh.scale.z * mesh.peerScale.z},
         0},
    }};
}

Matrix4 modelMatrix(Mesh& mesh) {
    // Each GL call multiplies its matrix on the right of the modelview, so a
    // vertex meets the last step first: in row-vector order the steps'
    // matrices multiply from the last to the first.
    Matrix4 model = matrixIdentity();
    for (const ModelStep& step : modelSteps(mesh)) {
        Matrix4 m;
        switch (step.kind) {
            case ModelStep::Kind::Translate:
                m = matrixTranslation(step.value.x, step.value.y, step.value.z);
                break;
            case ModelStep::Kind::Rotate:
                m = matrixRotationAxis(step.value, step.degrees * kDegreesToRadians);
                break;
            case ModelStep::Kind::Scale:
                m = matrixScaling(step.value.x, step.value.y, step.value.z);
                break;
        }
        model = matrixMultiply(m, model);
    }
    return model;
}

float sculptGrey(const Mesh& mesh) {
    return mesh.isSelected() ? 0.8f : 0.7f;
}

}  // namespace kestrel
