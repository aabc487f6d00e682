#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Object.h"

namespace kit {

class BitmapData;

enum class TextureFilter { Nearest, Linear };
enum class TextureWrap { Clamp, Repeat };

enum class ShaderValueKind { Bool, Int, Float, Matrix };

// One attribute or uniform of a shader, found in its declarations. `value`
// holds the numbers the engine sets by name: for a uniform, its components
// (and array elements) in order; for an attribute (perVertex), `components`
// numbers per vertex, vertex after vertex. Booleans are 0 or 1. Empty means
// never set: a uniform then keeps GL's default (zeros) and an attribute reads
// 1 in every component. An attribute whose value holds exactly one vertex's
// numbers gives them to every vertex.
struct ShaderParameter {
  std::string name;
  std::string glslType;  // "float", "vec4", "bool", "mat4" ...
  ShaderValueKind kind = ShaderValueKind::Float;
  int components = 1;    // numbers per element (16 for a mat4)
  int arraySize = 1;
  bool perVertex = false;
  std::vector<double> value;
};

// A texture input (a sampler2D uniform). The main one is called "bitmap".
struct ShaderInput {
  std::string name;
  int unit = 0;  // texture unit, in declaration order
  std::shared_ptr<BitmapData> input;
  TextureFilter filter = TextureFilter::Nearest;
  TextureWrap wrap = TextureWrap::Clamp;
};

// A pair of GLSL programs with parameters found by reading their
// declarations. Names starting with "kit_" are the platform's own inputs,
// supplied for every draw, and are not parameters:
//   attributes kit_Position (vec4), kit_TextureCoord (vec2), kit_Alpha
//   (float), kit_ColorMultiplier (vec4), kit_ColorOffset (vec4, 0..255);
//   uniforms kit_Matrix (mat4), kit_HasColorTransform (bool),
//   kit_TextureSize (vec2).
// Programs may be written in the older style (attribute, varying,
// texture2D, gl_FragColor, no #version): a small prelude makes them compile
// under GL 3.3 core. A program that does not compile logs its GLSL log once
// and draws nothing; it never crashes the renderer.
//
// In software mode no GLSL runs. The compositor then applies, per vertex, the
// platform alpha and colour transform, and understands the parameters of the
// engine's quad shader by name: `alpha` (float attribute, multiplies the
// alpha), `colorMultiplier` and `colorOffset` (vec4 attributes, used in
// place of the platform's colour transform while the uniform
// `hasColorTransform` is true) and `hasTransform` (false: the texture is
// drawn unchanged). Other effects (distortions) are not drawn in software.
class Shader : public Object {
 public:
  Shader(std::string vertexSource, std::string fragmentSource);
  ~Shader() override;
  Shader(const Shader&) = delete;
  Shader& operator=(const Shader&) = delete;

  const std::string& vertexSource() const { return vertexSource_; }
  const std::string& fragmentSource() const { return fragmentSource_; }
  // New sources: parameters and inputs are found again; those whose name and
  // type stay keep their objects and values.
  virtual void setSources(std::string vertexSource, std::string fragmentSource);

  // Null when the programs declare no such parameter or input. The pointers
  // stay valid while the shader lives and the declaration stays.
  ShaderParameter* parameter(std::string_view name) const;
  ShaderInput* input(std::string_view name) const;
  const std::vector<std::shared_ptr<ShaderParameter>>& parameters() const { return parameters_; }
  const std::vector<std::shared_ptr<ShaderInput>>& inputs() const { return inputs_; }
  // The main texture input, "bitmap" (null when not declared).
  ShaderInput* bitmap() const { return input("bitmap"); }

  // Grows whenever the sources change.
  uint64_t sourceVersion() const { return sourceVersion_; }

  // A compiled program in one GL context. The shaders of the same sources
  // share it (every picture carries a shader of its own, most of them the
  // standard one): one compile and one set of driver objects for all of
  // them. Only the GL renderer touches it, on the frame-loop thread; it goes
  // with the last shader that holds it, on whatever thread that dies.
  struct Program {
    unsigned id = 0;
    unsigned context = 0;
    std::vector<int> locations;  // per parameter, then per input; -1 unused
    int kit[8] = {-1, -1, -1, -1, -1, -1, -1, -1};
    // What the program's uniforms hold now, so that a draw sends only what
    // changed: per parameter, the target size the matrix was made for, the
    // colour-transform flag, the texture size, and whether the texture
    // units were given.
    std::vector<std::vector<double>> sent;
    int sentTarget[2] = {-1, -1};
    int sentHasColorTransform = -1;
    int sentTextureSize[2] = {-1, -1};
    bool sentUnits = false;

    Program() = default;
    ~Program();
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;
  };
  // This shader's program in the current GL context.
  struct ProgramSlot {
    std::shared_ptr<Program> program;
    unsigned context = 0;
    uint64_t sourceVersion = 0;
    bool failed = false;
  };
  ProgramSlot& programSlot() const { return program_; }

 private:
  void parse();

  std::string vertexSource_, fragmentSource_;
  std::vector<std::shared_ptr<ShaderParameter>> parameters_;
  std::vector<std::shared_ptr<ShaderInput>> inputs_;
  uint64_t sourceVersion_ = 0;
  mutable ProgramSlot program_;
};

// The shader of vector fills and quads. Without sources of its own it is the
// platform's standard one: the texture sample (premultiplied) through the
// colour transform of the display object (when kit_HasColorTransform), times
// kit_Alpha. Subclasses pass their own programs; an empty source takes the
// standard one.
class GraphicsShader : public Shader {
 public:
  explicit GraphicsShader(std::string vertexSource = {}, std::string fragmentSource = {});

  static const std::string& defaultVertexSource();
  static const std::string& defaultFragmentSource();
};

// The programs of the engine's quad shader: the standard ones plus a
// per-vertex alpha, colour multiplier and colour offset, so that every quad
// of one draw carries its own alpha and colour transform.
//
// Texels arrive premultiplied. With the uniform `hasTransform` false the
// texel is drawn unchanged; a transparent texel stays transparent whatever
// the offsets; without the uniform `hasColorTransform` only the alphas apply;
// with it the texel is unpremultiplied, every channel (alpha included)
// becomes clamp(offset / 255 + value * multiplier), and the result is
// premultiplied again and scaled by the alphas. The software compositor
// follows these rules by the parameters' names, and the GL renderer relies on
// them to send colours compactly.
namespace quadShader {
const std::string& vertexSource();
// Declarations and pxe_texture2D(bitmap, coord), without main(): the start
// of fragment programs that shade like the quad shader and add an effect.
const std::string& fragmentHeader();
// fragmentHeader() followed by a main() that outputs pxe_texture2D.
const std::string& fragmentSource();
}  // namespace quadShader

}  // namespace kit
