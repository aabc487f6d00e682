#include "platform/gfx/GLBackend.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>

#include "platform/core/Log.h"
#include "platform/gfx/Graphics.h"
#include "platform/gfx/PixelMath.h"

namespace kit {
namespace {

// Indices of the platform's inputs in ProgramSlot::kit.
enum Kit { kPosition, kTextureCoord, kAlpha, kColorMultiplier, kColorOffset, kMatrix, kHasColorTransform, kTextureSize };
const char* const kKitNames[] = {"kit_Position",        "kit_TextureCoord", "kit_Alpha",
                                 "kit_ColorMultiplier", "kit_ColorOffset",  "kit_Matrix",
                                 "kit_HasColorTransform", "kit_TextureSize"};
constexpr int kAttributeCount = 5;  // the first five are attributes

// The live context and the GL objects waiting to be deleted on its thread.
struct Registry {
  std::mutex mutex;
  std::atomic<unsigned> context{0};
  unsigned lastContext = 0;
  std::thread::id thread;
  std::vector<unsigned> textures, programs;
  std::atomic<int> bitmapTextures{0};
};

Registry& registry() {
  static Registry r;
  return r;
}

bool onGLThread(unsigned context) {
  auto& r = registry();
  return context != 0 && context == r.context.load() && std::this_thread::get_id() == r.thread;
}

void drainReleased() {
  auto& r = registry();
  std::vector<unsigned> textures, programs;
  {
    std::lock_guard lock(r.mutex);
    textures.swap(r.textures);
    programs.swap(r.programs);
  }
  if (!textures.empty()) glDeleteTextures(GLsizei(textures.size()), textures.data());
  r.bitmapTextures -= int(textures.size());
  for (unsigned p : programs) glDeleteProgram(p);
}

// Sources in the older style get what GL 3.3 core lacks; sources with their
// own #version are left alone.
std::string withPrelude(const std::string& src, bool vertex) {
  if (src.find("#version") != std::string::npos) return src;
  std::string prelude = "#version 330 core\n#define texture2D texture\n";
  if (vertex) {
    prelude += "#define attribute in\n#define varying out\n";
  } else {
    prelude += "#define varying in\n";
    if (src.find("gl_FragColor") != std::string::npos)
      prelude += "out vec4 kit_FragColor;\n#define gl_FragColor kit_FragColor\n";
  }
  prelude += "#line 1\n";
  return prelude + src;
}

unsigned compile(GLenum type, const std::string& src, std::string& log) {
  unsigned s = glCreateShader(type);
  const char* text = src.c_str();
  glShaderSource(s, 1, &text, nullptr);
  glCompileShader(s);
  GLint ok = 0;
  glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (ok) return s;
  GLint length = 0;
  glGetShaderiv(s, GL_INFO_LOG_LENGTH, &length);
  std::string text2(size_t(std::max(length, 1)), '\0');
  glGetShaderInfoLog(s, length, nullptr, text2.data());
  log = (type == GL_VERTEX_SHADER ? "vertex program: " : "fragment program: ") + std::string(text2.c_str());
  glDeleteShader(s);
  return 0;
}

}  // namespace

GLBackend::GLBackend() {
  auto& r = registry();
  {
    std::lock_guard lock(r.mutex);
    context_ = ++r.lastContext;
    r.thread = std::this_thread::get_id();
    r.textures.clear();
    r.programs.clear();
  }
  r.context = context_;
  standardShader_ = std::make_unique<GraphicsShader>();

  glGenVertexArrays(1, &vertexArray_);
  glBindVertexArray(vertexArray_);
  glGenBuffers(1, &vertexBuffer_);
  glGenBuffers(1, &indexBuffer_);

  glGenTextures(1, &white_);
  glBindTexture(GL_TEXTURE_2D, white_);
  const uint32_t white = 0xFFFFFFFF;
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, &white);

  glGenSamplers(4, samplers_.data());
  for (int filter = 0; filter < 2; ++filter)
    for (int wrap = 0; wrap < 2; ++wrap) {
      unsigned s = samplers_[filter * 2 + wrap];
      GLint f = filter ? GL_LINEAR : GL_NEAREST, w = wrap ? GL_REPEAT : GL_CLAMP_TO_EDGE;
      glSamplerParameteri(s, GL_TEXTURE_MIN_FILTER, f);
      glSamplerParameteri(s, GL_TEXTURE_MAG_FILTER, f);
      glSamplerParameteri(s, GL_TEXTURE_WRAP_S, w);
      glSamplerParameteri(s, GL_TEXTURE_WRAP_T, w);
    }
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  glPixelStorei(GL_PACK_ALIGNMENT, 4);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glEnable(GL_BLEND);
  targets_.emplace_back();  // the frame
}

GLBackend::~GLBackend() {
  standardShader_.reset();
  drainReleased();
  for (auto& t : targets_) deleteTarget(t);
  glDeleteSamplers(4, samplers_.data());
  glDeleteTextures(1, &white_);
  glDeleteBuffers(1, &vertexBuffer_);
  glDeleteBuffers(1, &indexBuffer_);
  glDeleteVertexArrays(1, &vertexArray_);
  registry().context = 0;
  // The context goes with every texture still in it.
  registry().bitmapTextures = 0;
}

int GLBackend::bitmapTextureCount() { return registry().bitmapTextures.load(); }

void GLBackend::releaseTexture(BitmapData::TextureSlot& slot) {
  if (slot.id != 0 && slot.context == registry().context.load()) {
    if (onGLThread(slot.context)) {
      glDeleteTextures(1, &slot.id);
      --registry().bitmapTextures;
    } else {
      std::lock_guard lock(registry().mutex);
      registry().textures.push_back(slot.id);
    }
  }
  slot = {};
}

void GLBackend::releaseProgram(Shader::ProgramSlot& slot) {
  if (slot.id != 0 && slot.context == registry().context.load()) {
    if (onGLThread(slot.context)) {
      glDeleteProgram(slot.id);
    } else {
      std::lock_guard lock(registry().mutex);
      registry().programs.push_back(slot.id);
    }
  }
  slot = {};
}

void GLBackend::deleteTarget(Target& t) {
  if (t.framebuffer) glDeleteFramebuffers(1, &t.framebuffer);
  if (t.texture) glDeleteTextures(1, &t.texture);
  t = {};
}

void GLBackend::ensureFrameTarget(int width, int height) {
  Target& f = targets_[0];
  if (f.framebuffer && f.width == width && f.height == height) return;
  deleteTarget(f);
  createTarget(f, width, height);
  f.inUse = true;
}

void GLBackend::createTarget(Target& t, int width, int height) {
  t.width = width, t.height = height;
  glGenTextures(1, &t.texture);
  glBindTexture(GL_TEXTURE_2D, t.texture);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  glGenFramebuffers(1, &t.framebuffer);
  glBindFramebuffer(GL_FRAMEBUFFER, t.framebuffer);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, t.texture, 0);
}

void GLBackend::beginFrame(int width, int height, uint32_t background) {
  drainReleased();
  boundProgram_ = 0;
  drawCalls_ = 0;
  // Targets unused for a while go, so that a burst of layers leaves nothing behind.
  for (size_t i = 1; i < targets_.size(); ++i) {
    Target& t = targets_[i];
    if (t.framebuffer && !t.inUse && ++t.idleFrames > 120) deleteTarget(t);
  }
  ensureFrameTarget(std::max(1, width), std::max(1, height));
  stack_.assign(1, 0);
  bindTarget(0);
  setScissor(std::nullopt);
  auto c = pixel::premultiplied(pixel::unpack(background));
  glClearColor(c.r, c.g, c.b, c.a);
  glClear(GL_COLOR_BUFFER_BIT);
}

void GLBackend::present() {
  const Target& f = targets_[0];
  setScissor(std::nullopt);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, f.framebuffer);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
  // The frame's first row is the top of the picture; the window's is the bottom.
  glBlitFramebuffer(0, 0, f.width, f.height, 0, f.height, f.width, 0, GL_COLOR_BUFFER_BIT, GL_NEAREST);
  glBindFramebuffer(GL_FRAMEBUFFER, f.framebuffer);
}

std::vector<uint32_t> GLBackend::readFramePixels(int x, int y, int width, int height) {
  std::vector<uint32_t> out(size_t(std::max(0, width)) * size_t(std::max(0, height)), 0);
  const Target& f = targets_[0];
  if (!f.framebuffer || out.empty()) return out;
  int x0 = std::max(x, 0), y0 = std::max(y, 0);
  int x1 = std::min(x + width, f.width), y1 = std::min(y + height, f.height);
  if (x0 >= x1 || y0 >= y1) return out;
  std::vector<uint32_t> rows(size_t(x1 - x0) * size_t(y1 - y0));
  glBindFramebuffer(GL_READ_FRAMEBUFFER, f.framebuffer);
  glReadPixels(x0, y0, x1 - x0, y1 - y0, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, rows.data());
  for (int row = y0; row < y1; ++row)
    std::copy_n(&rows[size_t(row - y0) * (x1 - x0)], x1 - x0, &out[size_t(row - y) * width + (x0 - x)]);
  return out;
}

int GLBackend::targetWidth() const { return targets_[stack_.empty() ? 0 : stack_.back()].width; }
int GLBackend::targetHeight() const { return targets_[stack_.empty() ? 0 : stack_.back()].height; }

void GLBackend::bindTarget(int id) {
  const Target& t = targets_[id];
  glBindFramebuffer(GL_FRAMEBUFFER, t.framebuffer);
  glViewport(0, 0, t.width, t.height);
}

int GLBackend::pushTarget(int width, int height) {
  width = std::max(1, width), height = std::max(1, height);
  size_t id = 1;
  while (id < targets_.size() && (targets_[id].inUse || (targets_[id].framebuffer &&
                                                         (targets_[id].width != width || targets_[id].height != height))))
    ++id;
  if (id == targets_.size()) targets_.emplace_back();
  Target& t = targets_[id];
  if (!t.framebuffer) createTarget(t, width, height);
  t.inUse = true;
  t.idleFrames = 0;
  stack_.push_back(int(id));
  bindTarget(int(id));
  setScissor(std::nullopt);
  glClearColor(0, 0, 0, 0);
  glClear(GL_COLOR_BUFFER_BIT);
  return int(id);
}

void GLBackend::popTarget() {
  if (stack_.size() > 1) stack_.pop_back();
  bindTarget(stack_.back());
}

void GLBackend::releaseTarget(int id) {
  if (id > 0 && size_t(id) < targets_.size()) targets_[id].inUse = false;
}

Shader::ProgramSlot* GLBackend::program(const Shader& shader) {
  Shader::ProgramSlot& slot = shader.programSlot();
  if (slot.context == context_ && slot.sourceVersion == shader.sourceVersion())
    return slot.failed ? nullptr : &slot;
  releaseProgram(slot);
  boundProgram_ = 0;  // a new program may reuse a deleted one's name
  slot.context = context_;
  slot.sourceVersion = shader.sourceVersion();
  std::string log;
  unsigned vs = compile(GL_VERTEX_SHADER, withPrelude(shader.vertexSource(), true), log);
  unsigned fs = vs ? compile(GL_FRAGMENT_SHADER, withPrelude(shader.fragmentSource(), false), log) : 0;
  if (vs && fs) {
    slot.id = glCreateProgram();
    glAttachShader(slot.id, vs);
    glAttachShader(slot.id, fs);
    glLinkProgram(slot.id);
    GLint ok = 0;
    glGetProgramiv(slot.id, GL_LINK_STATUS, &ok);
    if (!ok) {
      GLint length = 0;
      glGetProgramiv(slot.id, GL_INFO_LOG_LENGTH, &length);
      std::string text(size_t(std::max(length, 1)), '\0');
      glGetProgramInfoLog(slot.id, length, nullptr, text.data());
      log = "link: " + std::string(text.c_str());
      glDeleteProgram(slot.id);
      slot.id = 0;
    }
  }
  if (vs) glDeleteShader(vs);
  if (fs) glDeleteShader(fs);
  if (!slot.id) {
    slot.failed = true;
    logError("shader program does not build, its fills are not drawn: " + log);
    return nullptr;
  }
  slot.locations.clear();
  for (auto& p : shader.parameters())
    slot.locations.push_back(p->perVertex ? glGetAttribLocation(slot.id, p->name.c_str())
                                          : glGetUniformLocation(slot.id, p->name.c_str()));
  for (auto& in : shader.inputs()) slot.locations.push_back(glGetUniformLocation(slot.id, in->name.c_str()));
  for (int k = 0; k < 8; ++k)
    slot.kit[k] = k < kAttributeCount ? glGetAttribLocation(slot.id, kKitNames[k])
                                      : glGetUniformLocation(slot.id, kKitNames[k]);
  return &slot;
}

unsigned GLBackend::textureOf(const BitmapData& bitmap) {
  BitmapData::TextureSlot& t = bitmap.textureSlot();
  if (t.context != context_) t = {};
  if (!t.id) {
    glGenTextures(1, &t.id);
    ++registry().bitmapTextures;
    t.context = context_;
    t.version = 0;
  }
  glBindTexture(GL_TEXTURE_2D, t.id);
  if (t.version != bitmap.version()) {
    // Textures hold premultiplied colour, as the shaders expect.
    const uint32_t* src = bitmap.pixels();
    size_t n = size_t(bitmap.width()) * size_t(bitmap.height());
    std::vector<uint32_t> premultiplied(n);
    bool opaque = !bitmap.transparent();
    for (size_t i = 0; i < n; ++i) premultiplied[i] = opaque ? (src[i] | 0xFF000000u) : pixel::premultiply(src[i]);
    if (t.width == bitmap.width() && t.height == bitmap.height()) {
      glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, t.width, t.height, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV,
                      premultiplied.data());
    } else {
      t.width = bitmap.width(), t.height = bitmap.height();
      glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, t.width, t.height, 0, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV,
                   premultiplied.data());
    }
    t.version = bitmap.version();
  }
  return t.id;
}

void GLBackend::bindTexture(int unit, const RenderTexture& texture, TextureFilter filter, TextureWrap wrap) {
  glActiveTexture(GL_TEXTURE0 + unit);
  if (texture.bitmap && texture.bitmap->pixels()) {
    textureOf(*texture.bitmap);
  } else if (texture.target > 0 && size_t(texture.target) < targets_.size()) {
    glBindTexture(GL_TEXTURE_2D, targets_[texture.target].texture);
  } else {
    glBindTexture(GL_TEXTURE_2D, white_);
  }
  glBindSampler(unit, samplers_[(filter == TextureFilter::Linear ? 2 : 0) + (wrap == TextureWrap::Repeat ? 1 : 0)]);
}

void GLBackend::setScissor(const std::optional<PixelRect>& clip) {
  if (clip == scissorSet_) return;
  if (clip) {
    if (!scissorSet_) glEnable(GL_SCISSOR_TEST);
    glScissor(clip->x0, clip->y0, clip->x1 - clip->x0, clip->y1 - clip->y0);
  } else {
    glDisable(GL_SCISSOR_TEST);
  }
  scissorSet_ = clip;
}

void GLBackend::setBlend(BlendMode mode) {
  if (blendSet_ == int(mode)) return;
  blendSet_ = int(mode);
  GLenum eqColor = GL_FUNC_ADD, eqAlpha = GL_FUNC_ADD;
  GLenum srcColor = GL_ONE, dstColor = GL_ONE_MINUS_SRC_ALPHA, srcAlpha = GL_ONE, dstAlpha = GL_ONE_MINUS_SRC_ALPHA;
  switch (mode) {
    case BlendMode::Add: dstColor = GL_ONE; break;
    case BlendMode::Multiply: srcColor = GL_DST_COLOR; break;
    case BlendMode::Screen: dstColor = GL_ONE_MINUS_SRC_COLOR; break;
    case BlendMode::Subtract: eqColor = GL_FUNC_REVERSE_SUBTRACT, dstColor = GL_ONE; break;
    case BlendMode::Darken: eqColor = eqAlpha = GL_MIN; break;
    case BlendMode::Lighten: eqColor = eqAlpha = GL_MAX; break;
    case BlendMode::Erase: srcColor = srcAlpha = GL_ZERO; break;
    case BlendMode::Alpha: srcColor = srcAlpha = GL_ZERO, dstColor = dstAlpha = GL_SRC_ALPHA; break;
    default: break;
  }
  glBlendEquationSeparate(eqColor, eqAlpha);
  glBlendFuncSeparate(srcColor, dstColor, srcAlpha, dstAlpha);
}

void GLBackend::setUniforms(const Shader& shader, const Shader::ProgramSlot& slot, const DrawBatch& b) {
  // Target pixels to clip space, the first row at the bottom of GL's picture
  // (so that every target's memory starts with its top row).
  float w = float(targetWidth()), h = float(targetHeight());
  const float projection[16] = {2 / w, 0, 0, 0, 0, 2 / h, 0, 0, 0, 0, -1, 0, -1, -1, 0, 1};
  if (slot.kit[kMatrix] >= 0) glUniformMatrix4fv(slot.kit[kMatrix], 1, GL_FALSE, projection);
  if (slot.kit[kHasColorTransform] >= 0) glUniform1i(slot.kit[kHasColorTransform], b.hasColorTransform ? 1 : 0);
  if (slot.kit[kTextureSize] >= 0) glUniform2f(slot.kit[kTextureSize], float(b.textureWidth), float(b.textureHeight));

  auto& params = shader.parameters();
  std::vector<float> f;
  std::vector<int> n;
  for (size_t i = 0; i < params.size(); ++i) {
    const ShaderParameter& p = *params[i];
    int loc = slot.locations[i];
    if (p.perVertex || loc < 0 || !b.shader || i >= b.shader->values.size()) continue;
    const auto& v = b.shader->values[i];
    if (v.empty()) continue;
    int count = std::clamp(int(v.size()) / p.components, 1, p.arraySize);
    size_t needed = size_t(count) * p.components;
    if (p.kind == ShaderValueKind::Float || p.kind == ShaderValueKind::Matrix) {
      f.assign(needed, 0.0f);
      for (size_t k = 0; k < needed && k < v.size(); ++k) f[k] = float(v[k]);
      if (p.kind == ShaderValueKind::Matrix) {
        if (p.components == 4) glUniformMatrix2fv(loc, count, GL_FALSE, f.data());
        if (p.components == 9) glUniformMatrix3fv(loc, count, GL_FALSE, f.data());
        if (p.components == 16) glUniformMatrix4fv(loc, count, GL_FALSE, f.data());
        continue;
      }
      switch (p.components) {
        case 1: glUniform1fv(loc, count, f.data()); break;
        case 2: glUniform2fv(loc, count, f.data()); break;
        case 3: glUniform3fv(loc, count, f.data()); break;
        default: glUniform4fv(loc, count, f.data()); break;
      }
    } else {
      n.assign(needed, 0);
      for (size_t k = 0; k < needed && k < v.size(); ++k) n[k] = int(v[k]);
      switch (p.components) {
        case 1: glUniform1iv(loc, count, n.data()); break;
        case 2: glUniform2iv(loc, count, n.data()); break;
        case 3: glUniform3iv(loc, count, n.data()); break;
        default: glUniform4iv(loc, count, n.data()); break;
      }
    }
  }
  // Texture inputs: "bitmap" shows the batch's texture, the others their own.
  auto& inputs = shader.inputs();
  for (size_t i = 0; i < inputs.size(); ++i) {
    int loc = slot.locations[params.size() + i];
    if (loc < 0) continue;
    glUniform1i(loc, inputs[i]->unit);
    if (inputs[i]->unit == 0 || !b.shader || i >= b.shader->inputs.size()) continue;
    const auto& in = b.shader->inputs[i];
    RenderTexture t;
    t.bitmap = in.bitmap.get();
    bindTexture(inputs[i]->unit, t, in.filter, in.wrap);
  }
}

void GLBackend::setAttributes(const Shader& shader, const Shader::ProgramSlot& slot, const DrawBatch& b) {
  const size_t vertices = b.vertices.size();
  auto& params = shader.parameters();
  // The vertices, then each per-vertex parameter's values, in one buffer.
  size_t total = vertices * (sizeof(RenderVertex) / sizeof(float));
  std::vector<size_t> offsets(params.size(), 0);
  for (size_t i = 0; i < params.size(); ++i) {
    if (!params[i]->perVertex || i >= b.attributes.size()) continue;
    if (b.attributes[i].size() >= vertices * params[i]->components) {
      offsets[i] = total;
      total += vertices * params[i]->components;
    }
  }
  upload_.resize(total);
  std::memcpy(upload_.data(), b.vertices.data(), vertices * sizeof(RenderVertex));
  for (size_t i = 0; i < params.size(); ++i)
    if (offsets[i]) std::copy_n(b.attributes[i].data(), vertices * params[i]->components, &upload_[offsets[i]]);
  glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer_);
  glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(total * sizeof(float)), upload_.data(), GL_STREAM_DRAW);

  uint32_t enabled = 0;
  auto pointer = [&](int loc, int size, GLsizei stride, size_t byteOffset) {
    if (loc < 0 || loc >= 32) return;
    glVertexAttribPointer(GLuint(loc), size, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(byteOffset));
    enabled |= 1u << loc;
  };
  const GLsizei stride = sizeof(RenderVertex);
  pointer(slot.kit[kPosition], 2, stride, offsetof(RenderVertex, x));
  pointer(slot.kit[kTextureCoord], 2, stride, offsetof(RenderVertex, u));
  pointer(slot.kit[kAlpha], 1, stride, offsetof(RenderVertex, alpha));
  pointer(slot.kit[kColorMultiplier], 4, stride, offsetof(RenderVertex, multiplier));
  pointer(slot.kit[kColorOffset], 4, stride, offsetof(RenderVertex, offset));
  for (size_t i = 0; i < params.size(); ++i) {
    int loc = slot.locations[i];
    if (!params[i]->perVertex || loc < 0 || params[i]->components > 4) continue;
    if (offsets[i]) {
      pointer(loc, params[i]->components, 0, offsets[i] * sizeof(float));
    } else {
      // Never set, or too short: every vertex reads ones.
      glVertexAttrib4f(GLuint(loc), 1, 1, 1, 1);
    }
  }
  for (int loc = 0; loc < 32; ++loc) {
    uint32_t bit = 1u << loc;
    if ((enabled & bit) && !(enabledAttributes_ & bit)) glEnableVertexAttribArray(GLuint(loc));
    if (!(enabled & bit) && (enabledAttributes_ & bit)) glDisableVertexAttribArray(GLuint(loc));
  }
  enabledAttributes_ = enabled;
}

void GLBackend::draw(const DrawBatch& b) {
  if (b.vertices.empty() || b.indices.empty()) return;
  if (b.texture.bitmap && !b.texture.bitmap->pixels()) return;  // disposed
  const Shader& shader = b.shader && b.shader->shader ? *b.shader->shader : *standardShader_;
  if (b.clip && b.clip->empty()) return;
  Shader::ProgramSlot* slot = program(shader);
  if (!slot) return;
  if (boundProgram_ != slot->id) glUseProgram(boundProgram_ = slot->id);
  bindTexture(0, b.texture, b.filter, b.wrap);
  setUniforms(shader, *slot, b);
  setAttributes(shader, *slot, b);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer_);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(b.indices.size() * sizeof(uint32_t)), b.indices.data(),
               GL_STREAM_DRAW);
  setBlend(b.blend);
  setScissor(b.clip);
  glDrawElements(GL_TRIANGLES, GLsizei(b.indices.size()), GL_UNSIGNED_INT, nullptr);
  ++drawCalls_;
}

}  // namespace kit
