/*
 * Turns GLSL text into the named parameters and texture inputs the engine sets, and assembles the
 * text of the standard and quad programs. The constructor and setSources both store the two
 * sources and run parse, which strips comments, picks out declarations with regular expressions
 * and matches them against a table of types. Nothing is compiled for this, so the lists are ready
 * without a GL context. Objects that still fit the new text are carried over with their values,
 * and a version number tells holders of a compiled program that the text was replaced.
 */
#include "platform/gfx/Shader.h"

#include <map>
#include <regex>

#include "platform/gfx/GLBackend.h"

namespace kit {
namespace {

struct TypeInfo {
  ShaderValueKind kind;
  int components;
};

// The types that can become parameters. parse skips a declaration of any type missing here, except
// sampler2D, which it handles before the lookup. Matrices count their numbers flat, so a mat3 has
// 9.
const std::map<std::string, TypeInfo>& glslTypes() {
  static const std::map<std::string, TypeInfo> types = {
      {"bool", {ShaderValueKind::Bool, 1}},   {"bvec2", {ShaderValueKind::Bool, 2}},
      {"bvec3", {ShaderValueKind::Bool, 3}},  {"bvec4", {ShaderValueKind::Bool, 4}},
      {"int", {ShaderValueKind::Int, 1}},     {"ivec2", {ShaderValueKind::Int, 2}},
      {"ivec3", {ShaderValueKind::Int, 3}},   {"ivec4", {ShaderValueKind::Int, 4}},
      {"float", {ShaderValueKind::Float, 1}}, {"vec2", {ShaderValueKind::Float, 2}},
      {"vec3", {ShaderValueKind::Float, 3}},  {"vec4", {ShaderValueKind::Float, 4}},
      {"mat2", {ShaderValueKind::Matrix, 4}}, {"mat3", {ShaderValueKind::Matrix, 9}},
      {"mat4", {ShaderValueKind::Matrix, 16}},
  };
  return types;
}

// The source without comments, so that commented-out declarations do not count.
std::string withoutComments(const std::string& src) {
  static const std::regex comments(R"(/\*[\s\S]*?\*/|//[^\n]*)");
  return std::regex_replace(src, comments, " ");
}

struct Declaration {
  std::string qualifier, type, name;
  int arraySize = 1;
};

// Gives one entry per declared name, in source order: "uniform vec4 a, b[3];" yields a with
// arraySize 1 and b with 3. A match must follow the start of the text, a semicolon, a closing
// brace or a newline, so the "in" of a parameter list such as "f(in vec2 p)" is not taken for an
// input.
std::vector<Declaration> declarations(const std::string& src) {
  static const std::regex decl(
      R"((?:^|[;}\n])\s*(attribute|uniform|in)\s+(?:(?:lowp|mediump|highp)\s+)?(\w+)\s+(\w+(?:\s*\[\s*\d+\s*\])?(?:\s*,\s*\w+(?:\s*\[\s*\d+\s*\])?)*)\s*;)");
  static const std::regex item(R"((\w+)(?:\s*\[\s*(\d+)\s*\])?)");
  std::vector<Declaration> out;
  std::string clean = withoutComments(src);
  for (auto it = std::sregex_iterator(clean.begin(), clean.end(), decl); it != std::sregex_iterator(); ++it) {
    std::string names = (*it)[3];
    for (auto n = std::sregex_iterator(names.begin(), names.end(), item); n != std::sregex_iterator(); ++n) {
      Declaration d{(*it)[1], (*it)[2], (*n)[1]};
      if ((*n)[2].matched) d.arraySize = std::max(1, std::stoi((*n)[2]));
      out.push_back(std::move(d));
    }
  }
  return out;
}

}  // namespace

Shader::Shader(std::string vertexSource, std::string fragmentSource)
    : vertexSource_(std::move(vertexSource)), fragmentSource_(std::move(fragmentSource)) {
  parse();
}

Shader::~Shader() = default;

// A program id has meaning only within its own context, so the context is handed over with it.
Shader::Program::~Program() { GLBackend::releaseProgram(id, context); }

void Shader::setSources(std::string vertexSource, std::string fragmentSource) {
  vertexSource_ = std::move(vertexSource);
  fragmentSource_ = std::move(fragmentSource);
  parse();
}

// Rebuilds both lists from the current sources, moving the old ones aside first so that surviving
// objects can be found by name.
void Shader::parse() {
  auto oldParameters = std::move(parameters_);
  auto oldInputs = std::move(inputs_);
  parameters_.clear();
  inputs_.clear();
  auto reuse = [](auto& old, const std::string& name) -> std::shared_ptr<std::decay_t<decltype(*old[0])>> {
    for (auto& p : old)
      if (p && p->name == name) return p;
    return nullptr;
  };
  auto add = [&](const Declaration& d, bool vertexProgram) {
    if (d.name.rfind("kit_", 0) == 0) return;
    if (d.qualifier == "in" && !vertexProgram) return;  // a varying
    if (d.type == "sampler2D") {
      // The list built so far serves as the duplicate check: a name declared in both programs is
      // entered once, and the vertex program's declaration wins because it is read first.
      if (input(d.name)) return;
      auto in = reuse(oldInputs, d.name);
      if (!in) in = std::make_shared<ShaderInput>(), in->name = d.name;
      inputs_.push_back(in);
      return;
    }
    auto type = glslTypes().find(d.type);
    if (type == glslTypes().end() || parameter(d.name)) return;
    bool perVertex = d.qualifier != "uniform";
    auto p = reuse(oldParameters, d.name);
    // Any change of shape gets a fresh object with an empty value, since numbers laid out for the
    // old type or array size would be misread under the new one.
    if (!p || p->glslType != d.type || p->perVertex != perVertex || p->arraySize != d.arraySize)
      p = std::make_shared<ShaderParameter>();
    p->name = d.name;
    p->glslType = d.type;
    p->kind = type->second.kind;
    p->components = type->second.components;
    p->arraySize = d.arraySize;
    p->perVertex = perVertex;
    parameters_.push_back(p);
  };
  for (auto& d : declarations(vertexSource_)) add(d, true);
  for (auto& d : declarations(fragmentSource_)) add(d, false);
  // "bitmap" is texture unit 0 whatever its place; the others follow in order.
  int unit = 1;
  // Inputs declared as mask, bitmap, noise get units 1, 0, 2. Without a "bitmap" the numbering
  // still starts at 1.
  for (auto& in : inputs_) in->unit = in->name == "bitmap" ? 0 : unit++;
  // The first parse leaves 1 while a new ProgramSlot holds 0, so an unfilled slot does not pass
  // for current.
  ++sourceVersion_;
}

ShaderParameter* Shader::parameter(std::string_view name) const {
  for (auto& p : parameters_)
    if (p->name == name) return p.get();
  return nullptr;
}

ShaderInput* Shader::input(std::string_view name) const {
  for (auto& in : inputs_)
    if (in->name == name) return in.get();
  return nullptr;
}

namespace {

// The pieces the standard programs and the quad programs share, so that each
// line of GLSL exists once.
const char* const kVertexDeclarations = R"(
attribute vec4 kit_Position;
attribute vec2 kit_TextureCoord;
attribute float kit_Alpha;
attribute vec4 kit_ColorMultiplier;
attribute vec4 kit_ColorOffset;
uniform mat4 kit_Matrix;
uniform bool kit_HasColorTransform;
uniform vec2 kit_TextureSize;
varying float kit_Alphav;
varying vec2 kit_TextureCoordv;
varying vec4 kit_ColorMultiplierv;
varying vec4 kit_ColorOffsetv;
)";

// The platform's values passed on: position, texture coordinate, alpha and
// (when kit_HasColorTransform) the colour transform.
const char* const kVertexPlatformBody = R"(
	kit_Alphav = kit_Alpha;
	kit_TextureCoordv = kit_TextureCoord;
	kit_ColorMultiplierv = vec4(1.0);
	kit_ColorOffsetv = vec4(0.0);
	if (kit_HasColorTransform) {
		kit_ColorMultiplierv = kit_ColorMultiplier;
		kit_ColorOffsetv = kit_ColorOffset / 255.0;
	}
	gl_Position = kit_Matrix * kit_Position;
)";

const char* const kFragmentDeclarations = R"(
varying float kit_Alphav;
varying vec2 kit_TextureCoordv;
varying vec4 kit_ColorMultiplierv;
varying vec4 kit_ColorOffsetv;
uniform bool kit_HasColorTransform;
uniform vec2 kit_TextureSize;
uniform sampler2D bitmap;
)";

// The sample is premultiplied, so colour is divided by alpha before the transform and multiplied
// back after. Red 0.25 at alpha 0.5 is straight 0.5; an offset of 51 adds 0.2, and 0.7 * 0.5 gives
// 0.35. The zero-alpha branch avoids dividing by zero and keeps offsets from tinting empty texels.
const char* const kStandardFragmentMain = R"(
void main(void) {
	vec4 color = texture2D(bitmap, kit_TextureCoordv);
	if (kit_HasColorTransform) {
		if (color.a == 0.0) {
			color = vec4(0.0);
		} else {
			vec4 straight = vec4(color.rgb / color.a, color.a);
			straight = clamp(kit_ColorOffsetv + straight * kit_ColorMultiplierv, 0.0, 1.0);
			color = straight.a > 0.0 ? vec4(straight.rgb * straight.a, straight.a) : vec4(0.0);
		}
	}
	gl_FragColor = color * kit_Alphav;
}
)";

// These names lack the "kit_" prefix, so parse lists them as parameters.
const char* const kQuadVertexDeclarations = R"(
attribute float alpha;
attribute vec4 colorMultiplier;
attribute vec4 colorOffset;
uniform bool hasColorTransform;
)";

// The quad's own values replace the platform's.
const char* const kQuadVertexBody = R"(
	kit_Alphav = kit_Alpha * alpha;
	if (hasColorTransform) {
		kit_ColorOffsetv = colorOffset / 255.0;
		kit_ColorMultiplierv = colorMultiplier;
	}
)";

// Here kit_HasColorTransform is not consulted: the varyings' transform counts only under
// hasColorTransform, when the vertex program has filled them with the quad's own values.
const char* const kQuadFragmentFunctions = R"(
uniform bool hasTransform;
uniform bool hasColorTransform;

vec4 pxe_texture2D(sampler2D bitmap, vec2 coord) {
	vec4 color = texture2D(bitmap, coord);
	if (hasTransform) {
		if (color.a == 0.0) {
			color = vec4(0.0);
		} else if (hasColorTransform) {
			vec4 straight = vec4(color.rgb / color.a, color.a);
			straight = clamp(kit_ColorOffsetv + straight * kit_ColorMultiplierv, 0.0, 1.0);
			color = straight.a > 0.0 ? vec4(straight.rgb * straight.a, straight.a) : vec4(0.0);
		}
		color = color * kit_Alphav;
	}
	return color;
}
)";

const char* const kQuadFragmentMain = R"(
void main(void) {
	gl_FragColor = pxe_texture2D(bitmap, kit_TextureCoordv);
}
)";

}  // namespace

// Built on first call, so a shader created during static initialisation already finds the text.
const std::string& GraphicsShader::defaultVertexSource() {
  static const std::string src =
      std::string(kVertexDeclarations) + "\nvoid main(void) {" + kVertexPlatformBody + "}\n";
  return src;
}

const std::string& GraphicsShader::defaultFragmentSource() {
  static const std::string src = std::string(kFragmentDeclarations) + kStandardFragmentMain;
  return src;
}

// The quad body must follow the platform body, whose assignments it overwrites.
const std::string& quadShader::vertexSource() {
  static const std::string src = std::string(kQuadVertexDeclarations) + kVertexDeclarations +
                                 "\nvoid main(void) {" + kVertexPlatformBody + kQuadVertexBody + "}\n";
  return src;
}

const std::string& quadShader::fragmentHeader() {
  static const std::string src = std::string(kFragmentDeclarations) + kQuadFragmentFunctions;
  return src;
}

const std::string& quadShader::fragmentSource() {
  static const std::string src = fragmentHeader() + kQuadFragmentMain;
  return src;
}

// Each source is replaced on its own, before the base constructor parses it, so a custom fragment
// program can run with the standard vertex program.
GraphicsShader::GraphicsShader(std::string vertexSource, std::string fragmentSource)
    : Shader(vertexSource.empty() ? defaultVertexSource() : std::move(vertexSource),
             fragmentSource.empty() ? defaultFragmentSource() : std::move(fragmentSource)) {}

}  // namespace kit
