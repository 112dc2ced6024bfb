#pragma once
// GLSL sources of the renderer, written once for GLSL 3.30 core and GLSL ES 3.00: the version
// line (and, for ES, the precision lines) is put in front when the program is built.

#include <string>

namespace engine::render::shaders {

// Meshes: per-vertex position, normal, UV, colour; per-instance model matrix and colour.
inline constexpr const char* kMeshVS = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUV;
layout(location = 3) in vec4 aColor;
layout(location = 4) in vec4 iModel0;
layout(location = 5) in vec4 iModel1;
layout(location = 6) in vec4 iModel2;
layout(location = 7) in vec4 iModel3;
layout(location = 8) in vec4 iColor;
uniform mat4 uViewProj;
uniform vec4 uUVTransform;  // xy: tiling, zw: offset
uniform float uFlipV;
uniform float uVertexColors;
out vec3 vWorldPos;
out vec3 vNormal;
out vec2 vUV;
out vec4 vColor;
void main() {
    mat4 model = mat4(iModel0, iModel1, iModel2, iModel3);
    vec4 world = model * vec4(aPos, 1.0);
    vWorldPos = world.xyz;
    // The cofactor matrix turns normals as the inverse transpose does, up to a positive factor
    // (the determinant's size; its sign is put back): no inverse for every vertex.
    mat3 m = mat3(model);
    mat3 cofactor = mat3(cross(m[1], m[2]), cross(m[2], m[0]), cross(m[0], m[1]));
    vNormal = cofactor * aNormal * sign(dot(m[0], cross(m[1], m[2])));
    vec2 uv = aUV * uUVTransform.xy + uUVTransform.zw;
    vUV = vec2(uv.x, mix(uv.y, 1.0 - uv.y, uFlipV));
    vColor = mix(vec4(1.0), aColor, uVertexColors) * iColor;
    gl_Position = uViewProj * world;
}
)";

// Built in variants (MeshVariantDefines): what a material does not use costs nothing per pixel,
// which a software renderer feels most.
//   TEXTURED      the material has a picture
//   UNLIT         no light and no fog
//   POINT_LIGHTS  the camera has point lights near it
//   FOG           the scene has fog
inline constexpr const char* kMeshFS = R"(
in vec3 vWorldPos;
in vec3 vNormal;
in vec2 vUV;
in vec4 vColor;
uniform sampler2D uTex;
uniform vec3 uEmission;
uniform vec3 uLightDir;    // direction the light travels
uniform vec3 uLightColor;
uniform vec3 uAmbient;
uniform int uPointCount;
uniform vec4 uPointPos[4];  // w: range
uniform vec3 uPointColor[4];
uniform vec3 uCameraPos;
uniform vec2 uFog;          // start, end
uniform vec3 uFogColor;
layout(location = 0) out vec4 oColor;
void main() {
    vec4 albedo = vColor;
#ifdef TEXTURED
    albedo *= texture(uTex, vUV);
#endif
    vec3 c = albedo.rgb;
#ifndef UNLIT
    vec3 n = normalize(vNormal);
    if (!gl_FrontFacing) n = -n;
    vec3 light = uAmbient + uLightColor * max(dot(n, -uLightDir), 0.0);
#ifdef POINT_LIGHTS
    for (int i = 0; i < 4; ++i) {
        if (i >= uPointCount) break;
        vec3 d = uPointPos[i].xyz - vWorldPos;
        float r = max(uPointPos[i].w, 0.001);
        float att = clamp(1.0 - dot(d, d) / (r * r), 0.0, 1.0);
        light += uPointColor[i] * max(dot(n, normalize(d)), 0.0) * att * att;
    }
#endif
    c *= light;
#endif
    c += uEmission;
#if defined(FOG) && !defined(UNLIT)
    float dist = length(vWorldPos - uCameraPos);
    float f = clamp((uFog.y - dist) / max(uFog.y - uFog.x, 0.001), 0.0, 1.0);
    c = mix(uFogColor, c, f);
#endif
    oColor = vec4(c, albedo.a);
}
)";

// Bits of a mesh shader variant, and the #define lines that build it.
inline constexpr int kMeshTextured = 1, kMeshUnlit = 2, kMeshPointLights = 4, kMeshFog = 8;
inline constexpr int kMeshVariants = 16;
inline std::string MeshVariantDefines(int variant) {
    std::string defines;
    if (variant & kMeshTextured) defines += "#define TEXTURED\n";
    if (variant & kMeshUnlit) defines += "#define UNLIT\n";
    if (variant & kMeshPointLights) defines += "#define POINT_LIGHTS\n";
    if (variant & kMeshFog) defines += "#define FOG\n";
    return defines;
}

// Camera-facing or object-aligned quads, instanced: model matrix, colour and picture rectangle.
inline constexpr const char* kSpriteVS = R"(
layout(location = 0) in vec2 aCorner;  // -0.5..0.5
layout(location = 4) in vec4 iModel0;
layout(location = 5) in vec4 iModel1;
layout(location = 6) in vec4 iModel2;
layout(location = 7) in vec4 iModel3;
layout(location = 8) in vec4 iColor;
layout(location = 9) in vec4 iUVRect;
uniform mat4 uViewProj;
out vec2 vUV;
out vec4 vColor;
void main() {
    mat4 model = mat4(iModel0, iModel1, iModel2, iModel3);
    vec2 t = vec2(aCorner.x + 0.5, 0.5 - aCorner.y);
    vUV = iUVRect.xy + t * iUVRect.zw;
    vColor = iColor;
    gl_Position = uViewProj * (model * vec4(aCorner, 0.0, 1.0));
}
)";

inline constexpr const char* kSpriteFS = R"(
in vec2 vUV;
in vec4 vColor;
uniform sampler2D uTex;
uniform int uHasTex;
layout(location = 0) out vec4 oColor;
void main() {
    vec4 c = vColor;
    if (uHasTex == 1) c *= texture(uTex, vUV);
    oColor = c;
}
)";

// The sky: one triangle on the far plane, drawn after the opaque meshes so that the depth test
// leaves it only the pixels nothing else covers.
inline constexpr const char* kSkyVS = R"(
out vec2 vUV;
void main() {
    vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));
    vUV = p;
    gl_Position = vec4(p * 2.0 - 1.0, 1.0, 1.0);
}
)";

// One triangle covering the viewport; vUV runs 0..1 over it.
inline constexpr const char* kFullscreenVS = R"(
out vec2 vUV;
void main() {
    vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));
    vUV = p;
    gl_Position = vec4(p * 2.0 - 1.0, 0.0, 1.0);
}
)";

inline constexpr const char* kSkyFS = R"(
in vec2 vUV;
uniform mat4 uInvViewProj;
uniform vec3 uCameraPos;
uniform vec3 uTop;
uniform vec3 uHorizon;
uniform vec3 uGround;
layout(location = 0) out vec4 oColor;
void main() {
    vec4 far = uInvViewProj * vec4(vUV * 2.0 - 1.0, 1.0, 1.0);
    vec4 near = uInvViewProj * vec4(vUV * 2.0 - 1.0, -1.0, 1.0);
    vec3 dir = normalize(far.xyz / far.w - near.xyz / near.w);
    float y = dir.y;
    vec3 c = y >= 0.0 ? mix(uHorizon, uTop, pow(y, 0.6)) : mix(uHorizon, uGround, pow(-y, 0.4));
    oColor = vec4(c, 1.0);
}
)";

inline constexpr const char* kBlitFS = R"(
in vec2 vUV;
uniform sampler2D uTex;
layout(location = 0) out vec4 oColor;
void main() { oColor = vec4(texture(uTex, vUV).rgb, 1.0); }
)";

// The camera effects in one pass: bloom added, chromatic aberration, colour curves with saturation,
// vignette; each switched by its flag.
inline constexpr const char* kEffectsFS = R"(
in vec2 vUV;
uniform sampler2D uTex;
uniform sampler2D uBloom;
uniform sampler2D uCurves;  // 256 x 1: red, green and blue curves in r, g, b
uniform int uUseBloom;
uniform int uUseCurves;
uniform int uUseVignette;
uniform float uBloomIntensity;
uniform float uSaturation;
uniform float uIntensity;
uniform float uSmoothness;
uniform float uAberration;  // fraction of the width
layout(location = 0) out vec4 oColor;
vec3 Scene(vec2 uv) {
    vec3 c = texture(uTex, uv).rgb;
    if (uUseBloom == 1) c += texture(uBloom, uv).rgb * uBloomIntensity;
    return c;
}
void main() {
    vec2 d = vUV - 0.5;
    vec3 c;
    if (uUseVignette == 1 && uAberration > 0.0) {
        vec2 shift = d * 2.0 * dot(d, d) * uAberration;
        c = vec3(Scene(vUV + shift).r, Scene(vUV).g, Scene(vUV - shift).b);
    } else {
        c = Scene(vUV);
    }
    if (uUseCurves == 1) {
        c = clamp(c, 0.0, 1.0);
        float s = 255.0 / 256.0, o = 0.5 / 256.0;
        c = vec3(texture(uCurves, vec2(c.r * s + o, 0.5)).r, texture(uCurves, vec2(c.g * s + o, 0.5)).g,
                 texture(uCurves, vec2(c.b * s + o, 0.5)).b);
        float lum = dot(c, vec3(0.2126, 0.7152, 0.0722));
        c = mix(vec3(lum), c, uSaturation);
    }
    if (uUseVignette == 1) {
        float r = length(d) * 1.41421356;
        c *= 1.0 - uIntensity * smoothstep(1.0 - uSmoothness, 1.0 + 0.2 * uSmoothness, r);
    }
    oColor = vec4(c, 1.0);
}
)";

inline constexpr const char* kBrightFS = R"(
in vec2 vUV;
uniform sampler2D uTex;
uniform vec2 uTexel;
uniform float uThreshold;
layout(location = 0) out vec4 oColor;
void main() {
    vec3 c = 0.25 * (texture(uTex, vUV + uTexel * vec2(-1.0, -1.0)).rgb + texture(uTex, vUV + uTexel * vec2(1.0, -1.0)).rgb +
                     texture(uTex, vUV + uTexel * vec2(-1.0, 1.0)).rgb + texture(uTex, vUV + uTexel * vec2(1.0, 1.0)).rgb);
    float b = max(c.r, max(c.g, c.b));
    float k = max(b - uThreshold, 0.0) / max(b, 0.0001);
    oColor = vec4(c * k, 1.0);
}
)";

inline constexpr const char* kBlurFS = R"(
in vec2 vUV;
uniform sampler2D uTex;
uniform vec2 uStep;  // texel step along the blur direction
layout(location = 0) out vec4 oColor;
void main() {
    vec3 c = texture(uTex, vUV).rgb * 0.227027;
    c += (texture(uTex, vUV + uStep * 1.3846154).rgb + texture(uTex, vUV - uStep * 1.3846154).rgb) * 0.3162162;
    c += (texture(uTex, vUV + uStep * 3.2307692).rgb + texture(uTex, vUV - uStep * 3.2307692).rgb) * 0.0702703;
    oColor = vec4(c, 1.0);
}
)";

// The interface: pixel positions (y down from the top-left), UV and colour per vertex.
inline constexpr const char* k2DVS = R"(
layout(location = 0) in vec2 aPos;
layout(location = 1) in vec2 aUV;
layout(location = 2) in vec4 aColor;
uniform vec2 uScreen;
out vec2 vUV;
out vec4 vColor;
void main() {
    vUV = aUV;
    vColor = aColor;
    gl_Position = vec4(aPos.x / uScreen.x * 2.0 - 1.0, 1.0 - aPos.y / uScreen.y * 2.0, 0.0, 1.0);
}
)";

inline constexpr const char* k2DFS = R"(
in vec2 vUV;
in vec4 vColor;
uniform sampler2D uTex;
layout(location = 0) out vec4 oColor;
void main() { oColor = texture(uTex, vUV) * vColor; }
)";

}  // namespace engine::render::shaders
