/*
 * Draws batches and quad lists with OpenGL 3.3 core. beginFrame paces the driver, deletes released
 * objects, renews the stream buffers and clears the frame; draw and drawQuads each pass through
 * prepare for program, textures, uniforms, blending and clip, then write into mapped buffers and
 * issue one call; present copies the frame to the window when it was kept offscreen. Members
 * remember the GL state last set, so they must be reset when a GL name can be reused. A registry
 * shared by the process names the live context, letting other threads queue deletions for the GL
 * thread.
 */
#include "platform/gfx/GLBackend.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <type_traits>

#include "platform/core/HeldBytes.h"
#include "platform/core/Log.h"
#include "platform/gfx/Graphics.h"
#include "platform/gfx/PixelMath.h"

namespace kit {
namespace {

// Indices of the platform's inputs in Shader::Program::kit.
enum Kit { kPosition, kTextureCoord, kAlpha, kColorMultiplier, kColorOffset, kMatrix, kHasColorTransform, kTextureSize };
// In the order of Kit, whose values index this table; compileProgram looks the first
// kAttributeCount names up as attributes and the rest as uniforms.
const char* const kKitNames[] = {"kit_Position",        "kit_TextureCoord", "kit_Alpha",
                                 "kit_ColorMultiplier", "kit_ColorOffset",  "kit_Matrix",
                                 "kit_HasColorTransform", "kit_TextureSize"};
constexpr int kAttributeCount = 5;  // the first five are attributes

// The live context and the GL objects waiting to be deleted on its thread.
struct Registry {
  // Held while the release lists are filled, swapped or cleared; the atomic counters go without
  // it.
  std::mutex mutex;
  // Id of the live backend, 0 while there is none.
  std::atomic<unsigned> context{0};
  // Counts up and is never set back, so a slot stamped by an earlier backend does not match a
  // later one.
  unsigned lastContext = 0;
  std::thread::id thread;
  // Names released off the GL thread, deleted by the next drainReleased.
  std::vector<unsigned> textures, programs;
  std::atomic<int> bitmapTextures{0};
  std::atomic<int> programCount{0};
  // What those textures hold, as counted in HeldBytes.
  std::atomic<int64_t> bitmapTextureBytes{0};
};

Registry& registry() {
  static Registry r;
  return r;
}

// Moves both totals together, so that the destructor can take the registry's remainder off
// HeldBytes in one step.
void countTextureBytes(int64_t bytes) {
  registry().bitmapTextureBytes += bytes;
  HeldBytes::add(Held::Textures, bytes);
}

// Four bytes a pixel. The width is widened first: 40000 x 40000 needs 6.4 billion bytes, more than
// an int holds.
int64_t textureBytes(int width, int height) { return int64_t(width) * height * 4; }

bool onGLThread(unsigned context) {
  auto& r = registry();
  return context != 0 && context == r.context.load() && std::this_thread::get_id() == r.thread;
}

// Must run on the GL thread. The lists are swapped out under the lock and deleted after it, so a
// releasing thread waits for a swap and not for the driver.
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
  // No count changes here: releaseProgram has already taken these off, whereas a queued texture
  // stays counted until it is deleted above.
  for (unsigned p : programs) glDeleteProgram(p);
}

// Sources in the older style get what GL 3.3 core lacks; sources with their
// own #version are left alone.
std::string withPrelude(const std::string& src, bool vertex) {
  if (src.find("#version") != std::string::npos) return src;
  // GLSL wants #version ahead of everything else, so the defines follow it and the source comes
  // last.
  std::string prelude = "#version 330 core\n#define texture2D texture\n";
  if (vertex) {
    prelude += "#define attribute in\n#define varying out\n";
  } else {
    prelude += "#define varying in\n";
    // Declared only for sources that write gl_FragColor; one with an output of its own gets no
    // second.
    if (src.find("gl_FragColor") != std::string::npos)
      prelude += "out vec4 kit_FragColor;\n#define gl_FragColor kit_FragColor\n";
  }
  // Numbers the source's own lines from 1 again, so that compile errors point into it and not past
  // the prelude.
  prelude += "#line 1\n";
  return prelude + src;
}

// Returns the shader's name, or 0 with the driver's message in `log`; a failed shader is deleted
// here.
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
  // At least one byte, as the driver may report a length of 0. Going through c_str() below cuts
  // the text at its terminator.
  std::string text2(size_t(std::max(length, 1)), '\0');
  glGetShaderInfoLog(s, length, nullptr, text2.data());
  log = (type == GL_VERTEX_SHADER ? "vertex program: " : "fragment program: ") + std::string(text2.c_str());
  glDeleteShader(s);
  return 0;
}

}  // namespace

// Needs its GL context current on the calling thread, which becomes the thread where released
// objects are deleted.
GLBackend::GLBackend() {
  auto& r = registry();
  {
    std::lock_guard lock(r.mutex);
    context_ = ++r.lastContext;
    r.thread = std::this_thread::get_id();
    // Names still queued belong to an earlier context; deleted in this one, they could hit
    // unrelated objects with the same numbers.
    r.textures.clear();
    r.programs.clear();
  }
  r.context = context_;
  standardShader_ = std::make_unique<GraphicsShader>();

  // Core profile draws need a vertex array. This one stays bound for the backend's life, and it
  // holds the element buffer binding and the enabled attributes that bindElements and
  // enableAttributes remember.
  glGenVertexArrays(1, &vertexArray_);
  glBindVertexArray(vertexArray_);
  glGenBuffers(1, &vertices_.buffer);
  glGenBuffers(1, &indices_.buffer);
  glGenBuffers(1, &quadIndexBuffer_);
  vertices_.target = GL_ARRAY_BUFFER;
  indices_.target = GL_ELEMENT_ARRAY_BUFFER;
  glBindBuffer(GL_ARRAY_BUFFER, vertices_.buffer);

  // One white pixel, bound by bindTexture where there is no picture, so that a shader multiplying
  // by its texture leaves the colour as it is.
  glGenTextures(1, &white_);
  glBindTexture(GL_TEXTURE_2D, white_);
  const uint32_t white = 0xFFFFFFFF;
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, &white);

  // Index is filter * 2 + wrap: 0 nearest clamped, 1 nearest repeated, 2 linear clamped, 3 linear
  // repeated. The textures get no parameters of their own, so a sampler must be bound wherever one
  // is read; this also lets one texture be drawn with different filters.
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
  // The white texture was bound directly, past useTexture, so what the cache says of the units no
  // longer holds.
  forgetTextures();
  targets_.emplace_back();  // the frame
}

namespace {

// The pacer's fences as GL sync objects.
class GLFences final : public FramePacer::Fences {
 public:
  // glFenceSync returns 0 on error, which is the null the pacer takes for no fence.
  FramePacer::Fence place() override { return glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0); }
  FramePacer::Wait wait(FramePacer::Fence fence, bool look) override {
    GLsync sync = static_cast<GLsync>(fence);
    GLenum state = GL_TIMEOUT_EXPIRED;
    if (look) {
      // A timeout of 0 returns at once with the fence's present state.
      state = glClientWaitSync(sync, 0, 0);
    } else {
      // In slices, so that the commands are flushed once and a driver that
      // never signals (a lost device) holds the frame up a few seconds only.
      constexpr GLuint64 kSlice = 100'000'000;  // ns
      // Slices of 100 ms, ten to a second: a bound of 5 s makes 50 waits.
      constexpr int kSlices = FramePacer::kBoundSeconds * 10;
      GLbitfield flags = GL_SYNC_FLUSH_COMMANDS_BIT;
      for (int i = 0; i < kSlices && state == GL_TIMEOUT_EXPIRED; ++i, flags = 0)
        state = glClientWaitSync(sync, flags, kSlice);
    }
    if (state == GL_WAIT_FAILED) return FramePacer::Wait::Failed;
    // Already signalled and signalled during the wait both count as done.
    return state == GL_TIMEOUT_EXPIRED ? FramePacer::Wait::TimedOut : FramePacer::Wait::Done;
  }
  void drop(FramePacer::Fence fence) override { glDeleteSync(static_cast<GLsync>(fence)); }
};

}  // namespace

// The context must still be current. The standard shader goes before the drain and before the id
// is withdrawn, because releaseProgram ignores a context that is no longer live.
GLBackend::~GLBackend() {
  GLFences fences;
  pacer_.release(fences);
  standardShader_.reset();
  drainReleased();
  for (auto& t : targets_) deleteTarget(t);
  glDeleteSamplers(4, samplers_.data());
  glDeleteTextures(1, &white_);
  glDeleteBuffers(1, &vertices_.buffer);
  glDeleteBuffers(1, &indices_.buffer);
  glDeleteBuffers(1, &quadIndexBuffer_);
  glDeleteVertexArrays(1, &vertexArray_);
  // Takes back what map and ensureQuadIndices added: both streams' capacities and six 32-bit
  // indices for each quad of the pattern.
  HeldBytes::add(Held::GLBuffers,
                 -int64_t(vertices_.capacity + indices_.capacity + quadIndexCount_ * 6 * sizeof(uint32_t)));
  // The context goes with every texture still in it. A backend made after
  // this one has registered its own context: it stays registered.
  unsigned mine = context_;
  if (registry().context.compare_exchange_strong(mine, 0)) {
    registry().bitmapTextures = 0;
    registry().programCount = 0;
    // Bitmaps may still carry slots stamped with this id. releaseTexture no longer counts those,
    // so their bytes come off here.
    countTextureBytes(-registry().bitmapTextureBytes.load());
  }
}

int GLBackend::bitmapTextureCount() { return registry().bitmapTextures.load(); }

// Works from other threads too. The bytes are counted off at once; the texture itself goes now on
// the GL thread and at the next drainReleased otherwise. A slot from an earlier context is just
// emptied, since its texture went with that context.
void GLBackend::releaseTexture(BitmapData::TextureSlot& slot) {
  if (slot.id != 0 && slot.context == registry().context.load()) {
    countTextureBytes(-textureBytes(slot.width, slot.height));
    if (onGLThread(slot.context)) {
      // The texture cache may still list this name as bound; textureOf clears the cache whenever
      // it takes a new name, which could be this one again.
      glDeleteTextures(1, &slot.id);
      --registry().bitmapTextures;
    } else {
      std::lock_guard lock(registry().mutex);
      registry().textures.push_back(slot.id);
    }
  }
  slot = {};
}

// The count falls at once on either path, so the drain must not lower it again. Id 0, a program
// that was never built, is ignored.
void GLBackend::releaseProgram(unsigned id, unsigned context) {
  if (id == 0 || context != registry().context.load()) return;
  --registry().programCount;
  if (onGLThread(context)) {
    glDeleteProgram(id);
  } else {
    std::lock_guard lock(registry().mutex);
    registry().programs.push_back(id);
  }
}

int GLBackend::programCount() { return registry().programCount.load(); }

void GLBackend::finishDrawing() {
  auto& r = registry();
  // Does nothing on other threads or without a backend: onGLThread refuses context 0.
  if (onGLThread(r.context.load())) glFinish();
}

void GLBackend::boundFramesInFlight() {
  // Marks the end of the frame before (its swap included), then waits for
  // the end of the one before that.
  GLFences fences;
  pacer_.endFrame(fences);
}

// Empties the target but leaves its place in targets_, because ids are indices into that list. The
// texture cache is cleared since GL may hand the deleted name out again.
void GLBackend::deleteTarget(Target& t) {
  if (t.framebuffer) glDeleteFramebuffers(1, &t.framebuffer);
  if (t.texture) {
    glDeleteTextures(1, &t.texture);
    HeldBytes::add(Held::Textures, -textureBytes(t.width, t.height));
  }
  t = {};
  forgetTextures();
}

// Sets up target 0, the frame. When drawing to the window its framebuffer stays 0, GL's name for
// the window's own buffer, and just the size is recorded; otherwise an offscreen picture is kept
// for as long as its size fits.
void GLBackend::ensureFrameTarget(int width, int height) {
  Target& f = targets_[0];
  if (toWindow_) {
    // The window's own buffer: an offscreen picture left from earlier goes.
    if (f.framebuffer) deleteTarget(f);
    f.width = width, f.height = height;
    f.inUse = true;
    return;
  }
  if (f.framebuffer && f.width == width && f.height == height) return;
  deleteTarget(f);
  createTarget(f, width, height);
  f.inUse = true;
}

// Leaves the new framebuffer bound; pushTarget and beginFrame bind again through bindTarget, which
// also sets the viewport.
void GLBackend::createTarget(Target& t, int width, int height) {
  t.width = width, t.height = height;
  glGenTextures(1, &t.texture);
  // The generated name may equal a deleted one the cache still holds, and useTexture would then
  // skip the bind.
  forgetTextures();
  useTexture(0, t.texture);
  // Null data leaves the pixels undefined, so a new target must be cleared before it is drawn to
  // or read.
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  HeldBytes::add(Held::Textures, textureBytes(width, height));
  glGenFramebuffers(1, &t.framebuffer);
  glBindFramebuffer(GL_FRAMEBUFFER, t.framebuffer);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, t.texture, 0);
}

// Pacing comes first, so that its fence follows the previous frame's last commands. Targets are
// settled next, then the frame is bound, unclipped and cleared.
void GLBackend::beginFrame(int width, int height, uint32_t background) {
  boundFramesInFlight();
  drainReleased();
  forgetTextures();
  // Makes the first draw call glUseProgram, whatever was in use before.
  boundProgram_ = 0;
  drawCalls_ = 0;
  // The streams start again from the top, in new storage: draws of the last
  // frame that GL has not finished keep the old one, so that writing never
  // waits for them.
  for (Stream* stream : {&vertices_, &indices_}) {
    stream->used = 0;
    // Nothing allocated yet: the first map makes the storage.
    if (stream->capacity == 0) continue;
    if (stream->target == GL_ELEMENT_ARRAY_BUFFER) bindElements(stream->buffer);
    else glBindBuffer(GL_ARRAY_BUFFER, stream->buffer);
    glBufferData(stream->target, GLsizeiptr(stream->capacity), nullptr, GL_STREAM_DRAW);
  }
  // Targets unused for a while go, so that a burst of layers leaves nothing behind.
  for (size_t i = 1; i < targets_.size(); ++i) {
    Target& t = targets_[i];
    // The count rises only while the target is unused and pushTarget sets it back to 0, so a
    // target goes at its 121st idle frame in a row.
    if (t.framebuffer && !t.inUse && ++t.idleFrames > 120) deleteTarget(t);
  }
  // Settled once a frame: a readFramePixels call in the middle of a frame changes where the next
  // one is drawn.
  toWindow_ = !keepFrames_;
  // A window may report a size of 0, which could not be a framebuffer and would be divided by in
  // the projection.
  ensureFrameTarget(std::max(1, width), std::max(1, height));
  // The frame is the bottom entry; layers are pushed above it.
  stack_.assign(1, 0);
  bindTarget(0);
  // glClear obeys the scissor, so a clip left by the last frame would keep part of the old
  // picture.
  setScissor(std::nullopt);
  // Targets hold premultiplied colour, and the background has to match.
  auto c = pixel::premultiplied(pixel::unpack(background));
  glClearColor(c.r, c.g, c.b, c.a);
  glClear(GL_COLOR_BUFFER_BIT);
}

// A frame drawn to the window is already in place; one kept offscreen is copied.
void GLBackend::present() {
  const Target& f = targets_[0];
  if (toWindow_) return;
  // The scissor would cut the copy too.
  setScissor(std::nullopt);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, f.framebuffer);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
  // The frame's first row is the top of the picture; the window's is the bottom.
  glBlitFramebuffer(0, 0, f.width, f.height, 0, f.height, f.width, 0, GL_COLOR_BUFFER_BIT, GL_NEAREST);
  // Puts both the read and the draw binding back on the frame.
  glBindFramebuffer(GL_FRAMEBUFFER, f.framebuffer);
}

// Reads the part of the rectangle that lies in the frame; the rest stays 0. Rows come back from
// the top, wherever the frame was drawn.
std::vector<uint32_t> GLBackend::readFramePixels(int x, int y, int width, int height) {
  // Somebody reads frames: from the next one on they are kept offscreen.
  keepFrames_ = true;
  std::vector<uint32_t> out(size_t(std::max(0, width)) * size_t(std::max(0, height)), 0);
  const Target& f = targets_[0];
  if ((!f.framebuffer && !toWindow_) || out.empty()) return out;
  // With x = -5 and width = 20 on a frame 100 wide, columns 0 to 14 are read and land at columns 5
  // to 19 of each row of `out`.
  int x0 = std::max(x, 0), y0 = std::max(y, 0);
  int x1 = std::min(x + width, f.width), y1 = std::min(y + height, f.height);
  if (x0 >= x1 || y0 >= y1) return out;
  std::vector<uint32_t> rows(size_t(x1 - x0) * size_t(y1 - y0));
  // In window mode this is framebuffer 0, the window's buffer.
  glBindFramebuffer(GL_READ_FRAMEBUFFER, f.framebuffer);
  // The window's rows run from the bottom.
  glReadPixels(x0, toWindow_ ? f.height - y1 : y0, x1 - x0, y1 - y0, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV,
               rows.data());
  for (int row = y0; row < y1; ++row) {
    // For rows 10 to 12 of the window (y0 = 10, y1 = 13), row 10 was read last and is found at
    // index 2; offscreen it is at index 0.
    const int stored = toWindow_ ? y1 - 1 - row : row - y0;
    std::copy_n(&rows[size_t(stored) * (x1 - x0)], x1 - x0, &out[size_t(row - y) * width + (x0 - x)]);
  }
  return out;
}

// Before the first beginFrame the stack is empty and the frame's entry answers.
int GLBackend::targetWidth() const { return targets_[stack_.empty() ? 0 : stack_.back()].width; }
int GLBackend::targetHeight() const { return targets_[stack_.empty() ? 0 : stack_.back()].height; }

// The viewport goes along with the binding, as the projection in setUniforms maps the whole
// target.
void GLBackend::bindTarget(int id) {
  const Target& t = targets_[id];
  glBindFramebuffer(GL_FRAMEBUFFER, t.framebuffer);
  glViewport(0, 0, t.width, t.height);
}

// Makes a transparent target of this size the current one and returns its id. The caller pairs it
// with popTarget, then releaseTarget once the picture has been used.
int GLBackend::pushTarget(int width, int height) {
  width = std::max(1, width), height = std::max(1, height);
  size_t id = 1;
  // Skips targets in use and pictures of another size; stops at an empty place or an exact match.
  // A free 256 x 256 target is thus not taken for 256 x 128.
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
  // The clip of the target below must not limit the clear: a reused target still holds its old
  // picture.
  setScissor(std::nullopt);
  glClearColor(0, 0, 0, 0);
  glClear(GL_COLOR_BUFFER_BIT);
  return int(id);
}

// The frame itself is never popped. The popped target stays in use, so that its texture can be
// drawn into the one below without being handed out again first.
void GLBackend::popTarget() {
  if (stack_.size() > 1) stack_.pop_back();
  bindTarget(stack_.back());
}

// Keeps the picture's storage for the next pushTarget of that size; beginFrame deletes it when it
// stays idle. The frame, id 0, cannot be released.
void GLBackend::releaseTarget(int id) {
  if (id > 0 && size_t(id) < targets_.size()) targets_[id].inUse = false;
}

// Looks in the shader's own slot first, then among programs built from the same sources, and
// compiles last. A failure is kept in the slot, so broken sources are not compiled again at each
// draw, only once they change or the context does.
Shader::Program* GLBackend::program(const Shader& shader) {
  Shader::ProgramSlot& slot = shader.programSlot();
  if (slot.context == context_ && slot.sourceVersion == shader.sourceVersion())
    return slot.failed ? nullptr : slot.program.get();
  slot = {};
  slot.context = context_;
  slot.sourceVersion = shader.sourceVersion();
  std::string key = shader.vertexSource();
  // The zero byte keeps the two sources apart: without it "ab" + "c" and "a" + "bc" would share a
  // key.
  key += '\0';
  key += shader.fragmentSource();
  auto found = programs_.find(key);
  if (found != programs_.end()) {
    // The table holds weak references, so a program lives as long as some shader's slot has it.
    if ((slot.program = found->second.lock())) return slot.program.get();
    programs_.erase(found);
  }
  auto made = std::make_shared<Shader::Program>();
  if (!compileProgram(shader, *made)) {
    slot.failed = true;
    return nullptr;
  }
  made->context = context_;
  ++registry().programCount;
  // Records of programs gone are dropped as new ones come, so that the
  // table follows the sources in use.
  std::erase_if(programs_, [](const auto& entry) { return entry.second.expired(); });
  programs_.emplace(std::move(key), made);
  slot.program = std::move(made);
  return slot.program.get();
}

// Fills in `program` and returns true, or logs and returns false with its id at 0. The fragment
// source is not compiled when the vertex source fails.
bool GLBackend::compileProgram(const Shader& shader, Shader::Program& program) {
  boundProgram_ = 0;  // a new program may reuse a deleted one's name
  std::string log;
  unsigned vs = compile(GL_VERTEX_SHADER, withPrelude(shader.vertexSource(), true), log);
  unsigned fs = vs ? compile(GL_FRAGMENT_SHADER, withPrelude(shader.fragmentSource(), false), log) : 0;
  if (vs && fs) {
    program.id = glCreateProgram();
    glAttachShader(program.id, vs);
    glAttachShader(program.id, fs);
    glLinkProgram(program.id);
    GLint ok = 0;
    glGetProgramiv(program.id, GL_LINK_STATUS, &ok);
    if (!ok) {
      GLint length = 0;
      glGetProgramiv(program.id, GL_INFO_LOG_LENGTH, &length);
      std::string text(size_t(std::max(length, 1)), '\0');
      glGetProgramInfoLog(program.id, length, nullptr, text.data());
      log = "link: " + std::string(text.c_str());
      glDeleteProgram(program.id);
      program.id = 0;
    }
  }
  // GL keeps an attached shader until its program goes, so the names can be given up right after
  // linking.
  if (vs) glDeleteShader(vs);
  if (fs) glDeleteShader(fs);
  if (!program.id) {
    logError("shader program does not build, its fills are not drawn: " + log);
    return false;
  }
  // One entry for each parameter, then one for each input, in the shader's order: setUniforms
  // finds input i at params.size() + i. Names the linker dropped get -1 and still take their
  // place.
  for (auto& p : shader.parameters())
    program.locations.push_back(p->perVertex ? glGetAttribLocation(program.id, p->name.c_str())
                                             : glGetUniformLocation(program.id, p->name.c_str()));
  for (auto& in : shader.inputs()) program.locations.push_back(glGetUniformLocation(program.id, in->name.c_str()));
  for (int k = 0; k < 8; ++k)
    program.kit[k] = k < kAttributeCount ? glGetAttribLocation(program.id, kKitNames[k])
                                         : glGetUniformLocation(program.id, kKitNames[k]);
  return true;
}

// Returns the bitmap's texture, uploading first when its version has moved on; `unit` is where an
// upload binds it. Callers check hasPicture() beforehand, as the upload divides by the width.
unsigned GLBackend::textureOf(const BitmapData& bitmap, int unit) {
  BitmapData::TextureSlot& t = bitmap.textureSlot();
  // The old texture went with its context, so the slot is emptied without deleting anything.
  if (t.context != context_) t = {};
  if (!t.id) {
    glGenTextures(1, &t.id);
    // The name may be one deleted a moment ago, still remembered as bound.
    forgetTextures();
    ++registry().bitmapTextures;
    t.context = context_;
    // The upload below runs when the versions differ, so a new texture relies on 0 not being a
    // picture's version.
    t.version = 0;
  }
  if (t.version != bitmap.version()) {
    useTexture(unit, t.id);
    const int width = bitmap.width(), height = bitmap.height();
    // New storage only for a new size; a changed picture of the same size is written into the old
    // one.
    if (t.width != width || t.height != height) {
      // Counts the difference: going from 64 x 64 to 128 x 64 adds 32768 - 16384 = 16384 bytes.
      countTextureBytes(textureBytes(width, height) - textureBytes(t.width, t.height));
      t.width = width, t.height = height;
      glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, nullptr);
    }
    // Textures hold premultiplied colour, as the shaders expect; it goes up
    // a band of rows at a time.
    const uint32_t* src = bitmap.pixelsForUpload();
    // A row longer than the band still goes up whole, one row at a time.
    const int bandRows = std::max(1, kUploadBandPixels / width);
    premultiplied_.resize(size_t(std::min(bandRows, height)) * size_t(width));
    for (int y = 0; y < height; y += bandRows) {
      // The last band may be shorter: 10 rows in bands of 4 go up as 4, 4 and 2.
      const int rows = std::min(bandRows, height - y);
      pixel::premultiplyPixels(src + size_t(y) * size_t(width), premultiplied_.data(), size_t(rows) * size_t(width),
                               !bitmap.transparent());
      glTexSubImage2D(GL_TEXTURE_2D, 0, 0, y, width, rows, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV,
                      premultiplied_.data());
    }
    t.version = bitmap.version();
  }
  // The texture holds the picture now; a picture that can be read again
  // from its file needs no second copy.
  bitmap.releasePixelsOnGpu();
  return t.id;
}

void GLBackend::uploadAhead(const BitmapData& bitmap) {
  // Unit 0 can be disturbed here, because prepare binds that unit again for each draw.
  if (bitmap.hasPicture()) textureOf(bitmap, 0);
}

// A bitmap comes before a target, and whatever has neither, a disposed shader input included,
// reads the white pixel.
void GLBackend::bindTexture(int unit, const RenderTexture& texture, TextureFilter filter, TextureWrap wrap) {
  unsigned id = white_;
  if (texture.bitmap && texture.bitmap->hasPicture()) {
    id = textureOf(*texture.bitmap, unit);
  } else if (texture.target > 0 && size_t(texture.target) < targets_.size()) {
    id = targets_[texture.target].texture;
  }
  useTexture(unit, id);
  // The same index as in the constructor: linear adds 2, repeat adds 1.
  unsigned sampler = samplers_[(filter == TextureFilter::Linear ? 2 : 0) + (wrap == TextureWrap::Repeat ? 1 : 0)];
  // Units past the cache are bound every time, as nothing remembers them.
  if (size_t(unit) >= boundSamplers_.size()) {
    glBindSampler(unit, sampler);
  } else if (boundSamplers_[unit] != sampler) {
    glBindSampler(unit, boundSamplers_[unit] = sampler);
  }
}

void GLBackend::useTexture(int unit, unsigned id) {
  bool known = size_t(unit) < boundTextures_.size();
  if (known && boundTextures_[unit] == id) return;
  if (activeUnit_ != unit) glActiveTexture(GL_TEXTURE0 + (activeUnit_ = unit));
  glBindTexture(GL_TEXTURE_2D, id);
  if (known) boundTextures_[unit] = id;
}

// ~0 stands for unknown, so the next useTexture binds. 0 would not do, being GL's name for no
// texture. The samplers need no such reset: they live as long as the backend.
void GLBackend::forgetTextures() { boundTextures_.fill(~0u); }

void GLBackend::bindElements(unsigned buffer) {
  if (boundElements_ != buffer) glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, boundElements_ = buffer);
}

// Reserves `bytes` in the stream and returns where to write them, or null when GL cannot map;
// `offset` is their place in the buffer. The buffer stays bound, which unmap and the attribute
// pointers rely on.
void* GLBackend::map(Stream& stream, size_t bytes, size_t& offset) {
  if (stream.target == GL_ELEMENT_ARRAY_BUFFER) {
    bindElements(stream.buffer);
  } else {
    glBindBuffer(GL_ARRAY_BUFFER, stream.buffer);
  }
  if (stream.used + bytes > stream.capacity) {
    // New, larger storage; the draws made from the old one keep it.
    const size_t old = stream.capacity;
    // At least doubles, from 64 KiB: with 65536 bytes of which 60000 are used, a request for 10000
    // makes 131072 and starts at offset 0.
    stream.capacity = std::max({stream.capacity * 2, stream.used + bytes, size_t(1) << 16});
    HeldBytes::add(Held::GLBuffers, int64_t(stream.capacity - old));
    glBufferData(stream.target, GLsizeiptr(stream.capacity), nullptr, GL_STREAM_DRAW);
    stream.used = 0;
  }
  offset = stream.used;
  // Rounded up to 64 bytes, so that the next range starts aligned: 100 bytes take 128.
  stream.used += (bytes + 63) & ~size_t(63);
  // Nothing drawn this frame reads the range: no need to wait for GL.
  return glMapBufferRange(stream.target, GLintptr(offset), GLsizeiptr(bytes),
                          GL_MAP_WRITE_BIT | GL_MAP_INVALIDATE_RANGE_BIT | GL_MAP_UNSYNCHRONIZED_BIT);
}

void GLBackend::unmap(Stream& stream) { glUnmapBuffer(stream.target); }

// Binds the shared index buffer and grows it when needed. The bind comes before the early return,
// because the draw that follows reads from it either way.
void GLBackend::ensureQuadIndices(size_t quads) {
  bindElements(quadIndexBuffer_);
  if (quads <= quadIndexCount_) return;
  HeldBytes::add(Held::GLBuffers, -int64_t(quadIndexCount_ * 6 * sizeof(uint32_t)));
  // Grows to 1024 quads or double, and the whole pattern is written anew.
  quadIndexCount_ = std::max({quads, quadIndexCount_ * 2, size_t(1024)});
  std::vector<uint32_t> pattern(quadIndexCount_ * 6);
  for (uint32_t q = 0; q < quadIndexCount_; ++q) {
    const uint32_t v = 4 * q;
    uint32_t* i = &pattern[size_t(q) * 6];
    // Corners run top left, top right, bottom left, bottom right, as cornersOf places them; the
    // triangles are 0-1-2 and 1-3-2. Quad 1 gets 4, 5, 6, 5, 7, 6.
    i[0] = v, i[1] = v + 1, i[2] = v + 2, i[3] = v + 1, i[4] = v + 3, i[5] = v + 2;
  }
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(pattern.size() * sizeof(uint32_t)), pattern.data(), GL_STATIC_DRAW);
  HeldBytes::add(Held::GLBuffers, int64_t(pattern.size() * sizeof(uint32_t)));
}

void GLBackend::setScissor(const std::optional<PixelRect>& clip) {
  const bool inWindow = drawingToWindow();
  // The same rectangle means other rows in the window than offscreen, so a change between the two
  // sets it again.
  if (clip == scissorSet_ && (!clip || inWindow == scissorInWindow_)) return;
  if (clip) {
    if (!scissorSet_) glEnable(GL_SCISSOR_TEST);
    // GL counts window rows from the bottom: in a window 600 high, a clip from row 10 to 50 starts
    // at 550 and is 40 high.
    const int bottom = inWindow ? targets_[0].height - clip->y1 : clip->y0;
    glScissor(clip->x0, bottom, clip->x1 - clip->x0, clip->y1 - clip->y0);
  } else {
    glDisable(GL_SCISSOR_TEST);
  }
  scissorSet_ = clip;
  scissorInWindow_ = inWindow;
}

// Colours are premultiplied, so the default is source + target * (1 - source alpha); modes without
// a case below draw that way.
void GLBackend::setBlend(BlendMode mode) {
  if (blendSet_ == int(mode)) return;
  blendSet_ = int(mode);
  GLenum eqColor = GL_FUNC_ADD, eqAlpha = GL_FUNC_ADD;
  GLenum srcColor = GL_ONE, dstColor = GL_ONE_MINUS_SRC_ALPHA, srcAlpha = GL_ONE, dstAlpha = GL_ONE_MINUS_SRC_ALPHA;
  switch (mode) {
    case BlendMode::Add: dstColor = GL_ONE; break;
    // Source * target + target * (1 - source alpha): where the source is transparent the target
    // stays as it was.
    case BlendMode::Multiply: srcColor = GL_DST_COLOR; break;
    case BlendMode::Screen: dstColor = GL_ONE_MINUS_SRC_COLOR; break;
    // Target minus source for the colour, while the alpha is still added as usual.
    case BlendMode::Subtract: eqColor = GL_FUNC_REVERSE_SUBTRACT, dstColor = GL_ONE; break;
    // GL's minimum and maximum ignore the blend factors.
    case BlendMode::Darken: eqColor = eqAlpha = GL_MIN; break;
    case BlendMode::Lighten: eqColor = eqAlpha = GL_MAX; break;
    // Nothing of the source is added; the target keeps 1 - source alpha of itself, and in Alpha
    // mode the source alpha's share.
    case BlendMode::Erase: srcColor = srcAlpha = GL_ZERO; break;
    case BlendMode::Alpha: srcColor = srcAlpha = GL_ZERO, dstColor = dstAlpha = GL_SRC_ALPHA; break;
    default: break;
  }
  glBlendEquationSeparate(eqColor, eqAlpha);
  glBlendFuncSeparate(srcColor, dstColor, srcAlpha, dstAlpha);
}

// Sends what differs from the values this program last got. Uniforms belong to the program, so the
// record is kept in it and holds across frames and between shaders that share it. The program must
// be in use already.
void GLBackend::setUniforms(const Shader& shader, Shader::Program& slot, const DrawBatch& b) {
  // Target pixels to clip space, the first row at the bottom of GL's picture
  // (so that every target's memory starts with its top row); in the window,
  // the first row at its top. A window's height is sent negative.
  int tw = targetWidth(), th = drawingToWindow() ? -targetHeight() : targetHeight();
  if (slot.kit[kMatrix] >= 0 && (slot.sentTarget[0] != tw || slot.sentTarget[1] != th)) {
    float w = float(tw), h = float(th);
    // Column by column. On a target 200 wide, x = 50 becomes 50 * 2 / 200 - 1 = -0.5. In a window
    // 100 high, h is -100: y = 0 gives 1 and y = 100 gives -1; offscreen y = 0 gives -1.
    const float projection[16] = {2 / w, 0, 0, 0, 0, 2 / h, 0, 0, 0, 0, -1, 0, -1, h < 0 ? 1.f : -1.f, 0, 1};
    glUniformMatrix4fv(slot.kit[kMatrix], 1, GL_FALSE, projection);
    slot.sentTarget[0] = tw, slot.sentTarget[1] = th;
  }
  int hasColorTransform = b.hasColorTransform ? 1 : 0;
  if (slot.kit[kHasColorTransform] >= 0 && slot.sentHasColorTransform != hasColorTransform)
    glUniform1i(slot.kit[kHasColorTransform], slot.sentHasColorTransform = hasColorTransform);
  if (slot.kit[kTextureSize] >= 0 &&
      (slot.sentTextureSize[0] != b.textureWidth || slot.sentTextureSize[1] != b.textureHeight)) {
    glUniform2f(slot.kit[kTextureSize], float(b.textureWidth), float(b.textureHeight));
    slot.sentTextureSize[0] = b.textureWidth, slot.sentTextureSize[1] = b.textureHeight;
  }

  auto& params = shader.parameters();
  if (slot.sent.size() < params.size()) slot.sent.resize(params.size());
  for (size_t i = 0; i < params.size(); ++i) {
    const ShaderParameter& p = *params[i];
    int loc = slot.locations[i];
    if (p.perVertex || loc < 0 || !b.shader || i >= b.shader->values.size()) continue;
    const auto& v = b.shader->values[i];
    // A parameter with no value is not sent, and the uniform keeps what it has.
    if (v.empty() || slot.sent[i] == v) continue;
    slot.sent[i].assign(v.begin(), v.end());
    // Whole elements, from one up to the declared array: 7 numbers for an array of three pairs
    // send 3 pairs; 1 number for a single group of four sends that group, filled up with zeros.
    int count = std::clamp(int(v.size()) / p.components, 1, p.arraySize);
    size_t needed = size_t(count) * p.components;
    if (p.kind == ShaderValueKind::Float || p.kind == ShaderValueKind::Matrix) {
      floats_.assign(needed, 0.0f);
      for (size_t k = 0; k < needed && k < v.size(); ++k) floats_[k] = float(v[k]);
      const float* f = floats_.data();
      if (p.kind == ShaderValueKind::Matrix) {
        if (p.components == 4) glUniformMatrix2fv(loc, count, GL_FALSE, f);
        if (p.components == 9) glUniformMatrix3fv(loc, count, GL_FALSE, f);
        if (p.components == 16) glUniformMatrix4fv(loc, count, GL_FALSE, f);
        continue;
      }
      switch (p.components) {
        case 1: glUniform1fv(loc, count, f); break;
        case 2: glUniform2fv(loc, count, f); break;
        case 3: glUniform3fv(loc, count, f); break;
        default: glUniform4fv(loc, count, f); break;
      }
    } else {
      // The other kinds go up as integers, cut towards zero: 2.9 becomes 2.
      ints_.assign(needed, 0);
      for (size_t k = 0; k < needed && k < v.size(); ++k) ints_[k] = int(v[k]);
      const int* n = ints_.data();
      switch (p.components) {
        case 1: glUniform1iv(loc, count, n); break;
        case 2: glUniform2iv(loc, count, n); break;
        case 3: glUniform3iv(loc, count, n); break;
        default: glUniform4iv(loc, count, n); break;
      }
    }
  }
  // Texture inputs: "bitmap" shows the batch's texture, the others their own.
  auto& inputs = shader.inputs();
  for (size_t i = 0; i < inputs.size(); ++i) {
    // Inputs follow the parameters in the locations, as compileProgram stored them.
    int loc = slot.locations[params.size() + i];
    if (loc < 0) continue;
    // An input's unit number does not change, so it is sent once in the program's life.
    if (!slot.sentUnits) glUniform1i(loc, inputs[i]->unit);
    // Unit 0 was bound by prepare from the batch's texture.
    if (inputs[i]->unit == 0 || !b.shader || i >= b.shader->inputs.size()) continue;
    const auto& in = b.shader->inputs[i];
    RenderTexture t;
    t.bitmap = in.bitmap.get();
    bindTexture(inputs[i]->unit, t, in.filter, in.wrap);
  }
  slot.sentUnits = true;
}

// Touches only the locations whose bit changed: from 0101 to 0111 just location 1 is switched on.
// A location left off reads its constant value from glVertexAttrib4f.
void GLBackend::enableAttributes(uint32_t enabled) {
  uint32_t changed = enabled ^ enabledAttributes_;
  for (int loc = 0; changed; ++loc, changed >>= 1) {
    if (!(changed & 1)) continue;
    if (enabled & (1u << loc))
      glEnableVertexAttribArray(GLuint(loc));
    else
      glDisableVertexAttribArray(GLuint(loc));
  }
  enabledAttributes_ = enabled;
}

void GLBackend::setAttributes(const Shader& shader, const Shader::Program& slot, const DrawBatch& b) {
  const size_t vertices = b.vertices.size();
  auto& params = shader.parameters();
  // The vertices, then each per-vertex parameter's values, in one range.
  size_t total = vertices * sizeof(RenderVertex);
  // 0 means no values: the vertices come first and draw refuses an empty batch, so a real offset
  // is never 0.
  attributeOffsets_.assign(params.size(), 0);
  for (size_t i = 0; i < params.size(); ++i) {
    if (!params[i]->perVertex || i >= b.attributes.size()) continue;
    // Values too few for the batch are left out, as GL would read beyond them.
    if (b.attributes[i].size() >= vertices * params[i]->components) {
      attributeOffsets_[i] = total;
      total += vertices * params[i]->components * sizeof(float);
    }
  }
  size_t base = 0;
  auto* out = static_cast<unsigned char*>(map(vertices_, total, base));
  if (out) {
    std::memcpy(out, b.vertices.data(), vertices * sizeof(RenderVertex));
    for (size_t i = 0; i < params.size(); ++i)
      if (attributeOffsets_[i])
        std::memcpy(out + attributeOffsets_[i], b.attributes[i].data(),
                    vertices * params[i]->components * sizeof(float));
    unmap(vertices_);
  }

  uint32_t enabled = 0;
  auto pointer = [&](int loc, int size, GLsizei stride, size_t byteOffset) {
    // Unused names have location -1, and the mask of enabled attributes has 32 bits.
    if (loc < 0 || loc >= 32) return;
    glVertexAttribPointer(GLuint(loc), size, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(base + byteOffset));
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
    // One attribute location holds four components at most.
    if (!params[i]->perVertex || loc < 0 || params[i]->components > 4) continue;
    if (attributeOffsets_[i]) {
      pointer(loc, params[i]->components, 0, attributeOffsets_[i]);
    } else {
      // Never set, or too short: every vertex reads ones.
      glVertexAttrib4f(GLuint(loc), 1, 1, 1, 1);
    }
  }
  enableAttributes(enabled);
}

// Sets everything a draw needs except its vertices and returns the program, or null when there is
// nothing to draw. The program goes into use before setUniforms, because glUniform calls write to
// the one in use.
Shader::Program* GLBackend::prepare(const Shader& shader, const DrawBatch& b) {
  if (b.texture.bitmap && !b.texture.bitmap->hasPicture()) return nullptr;  // disposed
  if (b.clip && b.clip->empty()) return nullptr;
  Shader::Program* slot = program(shader);
  if (!slot) return nullptr;
  if (boundProgram_ != slot->id) glUseProgram(boundProgram_ = slot->id);
  bindTexture(0, b.texture, b.filter, b.wrap);
  setUniforms(shader, *slot, b);
  setBlend(b.blend);
  setScissor(b.clip);
  return slot;
}

// A scissored clear needs no program, vertices or blending, and so replaces the pixels outright.
// The clip stays set afterwards; the next prepare puts its own.
bool GLBackend::fillArea(const PixelRect& area, const float (&rgb)[3]) {
  setScissor(area);
  glClearColor(rgb[0], rgb[1], rgb[2], 1);
  glClear(GL_COLOR_BUFFER_BIT);
  return true;
}

void GLBackend::draw(const DrawBatch& b) {
  if (b.vertices.empty() || b.indices.empty()) return;
  const Shader& shader = b.shader && b.shader->shader ? *b.shader->shader : *standardShader_;
  Shader::Program* slot = prepare(shader, b);
  if (!slot) return;
  setAttributes(shader, *slot, b);
  size_t offset = 0;
  // Mapped through bindElements, which makes the index stream the one glDrawElements reads, even
  // after drawQuads had bound its own. The indices count from the batch's first vertex, as the
  // attribute pointers already include its offset.
  void* out = map(indices_, b.indices.size() * sizeof(uint32_t), offset);
  if (!out) return;
  std::memcpy(out, b.indices.data(), b.indices.size() * sizeof(uint32_t));
  unmap(indices_);
  glDrawElements(GL_TRIANGLES, GLsizei(b.indices.size()), GL_UNSIGNED_INT, reinterpret_cast<void*>(offset));
  ++drawCalls_;
}

namespace {

// Per-vertex values of one attribute as the fill recorded them: vertex after
// vertex, or one vertex's worth for all; missing ones read 1.
struct VertexValues {
  const double* data = nullptr;
  size_t size = 0;
  size_t n = 1;
  // Exactly one vertex's worth was recorded, and each vertex reads it.
  bool shared = false;
  VertexValues() = default;
  VertexValues(const std::vector<double>* v, size_t components)
      : data(v ? v->data() : nullptr), size(v ? v->size() : 0), n(components), shared(size == components) {}
  double at(size_t vertex, size_t c) const {
    if (shared) return data[c];
    // With 8 numbers in groups of 4, vertex 1 reads numbers 4 to 7, and vertex 2 would end at 12,
    // past them, so it reads 1.
    size_t k = vertex * n;
    return k + n <= size ? data[k + c] : 1.0;
  }
};

// What one vertex reads of the quad shader's per-vertex inputs.
struct VertexColour {
  float alpha;
  float multiplier[4];
  float offset[4];
};

// A quad vertex with its colour in 4 bytes: red, green and blue
// multipliers, then the alpha.
struct PackedVertex {
  float x, y, u, v;
  uint8_t color[4];
};

// A quad vertex with colours that do not fit in bytes.
struct WideVertex {
  // 52 bytes a vertex against 20 for PackedVertex, which is why the packed layout is tried first.
  float x, y, u, v;
  VertexColour colour;
};

// Rounds to the nearest step, 0.5 to 128; the value must lie in 0..1, which packs checks.
uint8_t unitByte(float v) { return uint8_t(v * 255 + 0.5f); }
// Not-a-number fails both comparisons, and so goes to the wide layout.
bool unit(float v) { return v >= 0 && v <= 1; }

// Whether a vertex's colour fits in PackedVertex: an alpha and (while the
// shader reads colours) multipliers of 0..1, the fourth one 1, no offsets.
bool packs(const VertexColour& c, bool colorsRead) {
  if (!unit(c.alpha)) return false;
  if (!colorsRead) return true;
  return unit(c.multiplier[0]) && unit(c.multiplier[1]) && unit(c.multiplier[2]) && c.multiplier[3] == 1 &&
         c.offset[0] == 0 && c.offset[1] == 0 && c.offset[2] == 0 && c.offset[3] == 0;
}

void pack(const VertexColour& c, bool colorsRead, uint8_t out[4]) {
  out[3] = unitByte(c.alpha);
  // The fourth multiplier and the offsets are not stored: packs let through only 1 and 0, which
  // drawQuads supplies for the whole draw.
  if (colorsRead) {
    out[0] = unitByte(c.multiplier[0]), out[1] = unitByte(c.multiplier[1]), out[2] = unitByte(c.multiplier[2]);
  } else {
    out[0] = out[1] = out[2] = 255;
  }
}

// What the quads of a list need of each vertex, whatever its layout.
struct QuadCorners {
  float x[4], y[4], u[4], v[4];
};

// Quad i's corners in target pixels (through `view`) and texture
// coordinates (over a texture of tw x th pixels).
void cornersOf(const double* rect, const Matrix& transform, const Matrix& view, double tw, double th,
               QuadCorners& c) {
  Matrix m = transform;
  m.concat(view);
  const double w = rect[2], h = rect[3];
  // The rectangle's two edges after the transform; the corners are the origin plus neither, one or
  // both of them.
  const double ax = m.a * w, ay = m.b * w, cx = m.c * h, cy = m.d * h;
  c.x[0] = float(m.tx), c.y[0] = float(m.ty);
  c.x[1] = float(m.tx + ax), c.y[1] = float(m.ty + ay);
  c.x[2] = float(m.tx + cx), c.y[2] = float(m.ty + cy);
  c.x[3] = float(m.tx + ax + cx), c.y[3] = float(m.ty + ay + cy);
  // A rectangle 16 wide at x = 32 of a 64-pixel texture spans 0.5 to 0.75.
  const float u0 = float(rect[0] / tw), u1 = float((rect[0] + w) / tw);
  const float v0 = float(rect[1] / th), v1 = float((rect[1] + h) / th);
  c.u[0] = c.u[2] = u0, c.u[1] = c.u[3] = u1;
  c.v[0] = c.v[1] = v0, c.v[2] = c.v[3] = v1;
}

// Writes the quads' vertices into `out`, `corners(i, c)` placing quad i
// (false: it has no rectangle) and `colour(i, k)` giving the values of its
// corner k; returns the number of quads written, or -1 when a colour does
// not fit the packed layout.
template <class Vertex, class Corners, class Colour>
long writeQuads(Vertex* out, int count, bool colorsRead, Corners&& corners, Colour&& colour) {
  long quads = 0;
  QuadCorners c;
  for (int i = 0; i < count; ++i) {
    if (!corners(i, c)) continue;
    // Quads without a rectangle leave no gap in the output, while `colour` still gets the list's
    // own index i, as the recorded values count the skipped quads too.
    Vertex* v = out + quads * 4;
    for (int k = 0; k < 4; ++k) {
      const VertexColour values = colour(i, k);
      v[k].x = c.x[k], v[k].y = c.y[k], v[k].u = c.u[k], v[k].v = c.v[k];
      if constexpr (std::is_same_v<Vertex, PackedVertex>) {
        // Stops at the first colour that does not fit; the caller writes the whole list again with
        // wide vertices.
        if (!packs(values, colorsRead)) return -1;
        pack(values, colorsRead, v[k].color);
      } else {
        v[k].colour = values;
      }
    }
    ++quads;
  }
  return quads;
}

}  // namespace

// Draws a whole list in one call straight from its quads, without building a batch. False means
// the caller has to draw it as a batch, and is returned before any GL state is touched; true also
// covers lists of which nothing can be drawn.
bool GLBackend::drawQuads(const QuadList& list) {
  const DrawBatch& b = *list.state;
  const gfx::Quads& q = *list.quads;
  const Shader& shader = b.shader && b.shader->shader ? *b.shader->shader : *standardShader_;

  // Only the quad shader's per-vertex values are known here; a shader with
  // others goes the long way.
  int parameter[4] = {-1, -1, -1, -1};  // by gfx::QuadValue
  // Stays true unless the shader's recorded hasColorTransform is 0, so an unset switch counts as
  // reading the colours.
  bool colorsRead = true;
  auto& params = shader.parameters();
  const size_t recorded = b.shader ? b.shader->values.size() : 0;
  for (size_t i = 0; i < params.size(); ++i) {
    const ShaderParameter& p = *params[i];
    if (!p.perVertex) {
      // The quad shader reads its colour values only while this is on.
      if (p.name == "hasColorTransform" && i < recorded && !b.shader->values[i].empty())
        colorsRead = b.shader->values[i][0] != 0;
      continue;
    }
    gfx::QuadValue which = gfx::quadValueOf(p);
    if (which == gfx::QuadValue::None) return false;
    parameter[int(which)] = int(i);
  }

  const int count = q.count();
  if (count <= 0) return true;
  Shader::Program* slot = prepare(shader, b);
  if (!slot) return true;  // nothing can be drawn: nothing to hand back either

  const double tw = b.textureWidth, th = b.textureHeight;
  const Matrix& view = list.matrix;
  const size_t stride = q.transformStride();
  auto listed = [&](int i, QuadCorners& c) {
    const double* rect = q.rectOf(i);
    if (!rect) return false;
    cornersOf(rect, q.transformOf(i, stride), view, tw, th, c);
    return true;
  };
  // Quads that carry their own rectangle, matrix and colours take the place of the recorded
  // rectangles, transforms and shader values.
  const gfx::Quad* own = q.quads.empty() ? nullptr : q.quads.data();
  auto ownCorners = [&](int i, QuadCorners& c) {
    cornersOf(own[i].rect, own[i].matrix, view, tw, th, c);
    return true;
  };
  auto ownColour = [&](int i, int) {
    const gfx::Quad& o = own[i];
    return VertexColour{o.alpha, {o.multiplier[0], o.multiplier[1], o.multiplier[2], 1},
                        {o.offset[0], o.offset[1], o.offset[2], o.offset[3]}};
  };
  auto valuesOf = [&](gfx::QuadValue which, size_t components) {
    int i = parameter[int(which)];
    // An input the shader lacks, or one with no recorded values, gives null, which VertexValues
    // reads as ones.
    return VertexValues(i >= 0 && size_t(i) < recorded ? &b.shader->values[size_t(i)] : nullptr, components);
  };
  const VertexValues alphas = valuesOf(gfx::QuadValue::Alpha, 1);
  const VertexValues multipliers = valuesOf(gfx::QuadValue::Multiplier, 4);
  const VertexValues offsets = valuesOf(gfx::QuadValue::Offset, 4);
  auto fillColour = [&](int i, int k) {
    // Recorded values run four vertices to a quad: corner 2 of quad 3 is vertex 14.
    const size_t vertex = size_t(i) * 4 + size_t(k);
    VertexColour c;
    c.alpha = float(alphas.at(vertex, 0));
    for (size_t j = 0; j < 4; ++j) {
      c.multiplier[j] = float(multipliers.at(vertex, j));
      c.offset[j] = float(offsets.at(vertex, j));
    }
    return c;
  };
  // Generic, so that one call serves both vertex layouts; `own` picks where corners and colours
  // come from.
  auto write = [&](auto* out) {
    return own ? writeQuads(out, count, colorsRead, ownCorners, ownColour)
               : writeQuads(out, count, colorsRead, listed, fillColour);
  };

  // First with colours in bytes; values that do not fit in a byte (or
  // offsets, while the colours are read) start the list again, wide.
  size_t offset = 0;
  long quads = 0;
  auto* packedOut = static_cast<PackedVertex*>(map(vertices_, size_t(count) * 4 * sizeof(PackedVertex), offset));
  if (!packedOut) return true;
  quads = write(packedOut);
  unmap(vertices_);
  const bool packed = quads >= 0;
  if (!packed) {
    // The packed range is given up and `offset` now names the new one, which the pointers below
    // start from.
    auto* wideOut = static_cast<WideVertex*>(map(vertices_, size_t(count) * 4 * sizeof(WideVertex), offset));
    if (!wideOut) return true;
    quads = write(wideOut);
    unmap(vertices_);
  }
  if (quads == 0) return true;

  uint32_t enabled = 0;
  // The pointers refer to the vertex stream, still bound from map, and start at this list's own
  // offset.
  auto pointer = [&](int loc, int size, GLenum type, bool normalized, GLsizei vertexSize, size_t byteOffset) {
    if (loc < 0 || loc >= 32) return;
    glVertexAttribPointer(GLuint(loc), size, type, normalized ? GL_TRUE : GL_FALSE, vertexSize,
                          reinterpret_cast<void*>(offset + byteOffset));
    enabled |= 1u << loc;
  };
  auto constant = [](int loc, float x, float y, float z, float w) {
    if (loc >= 0) glVertexAttrib4f(GLuint(loc), x, y, z, w);
  };
  auto location = [&](gfx::QuadValue which) {
    int i = parameter[int(which)];
    return i >= 0 ? slot->locations[size_t(i)] : -1;
  };
  if (packed) {
    const GLsizei size = sizeof(PackedVertex);
    pointer(slot->kit[kPosition], 2, GL_FLOAT, false, size, offsetof(PackedVertex, x));
    pointer(slot->kit[kTextureCoord], 2, GL_FLOAT, false, size, offsetof(PackedVertex, u));
    // The alpha is the fourth byte of the colour; normalized, 255 reads as 1.
    pointer(location(gfx::QuadValue::Alpha), 1, GL_UNSIGNED_BYTE, true, size, offsetof(PackedVertex, color) + 3);
    // Three bytes: the fourth component reads 1, as the multipliers have it.
    pointer(location(gfx::QuadValue::Multiplier), 3, GL_UNSIGNED_BYTE, true, size, offsetof(PackedVertex, color));
    constant(location(gfx::QuadValue::Offset), 0, 0, 0, 0);
  } else {
    const GLsizei size = sizeof(WideVertex);
    const size_t colour = offsetof(WideVertex, colour);
    pointer(slot->kit[kPosition], 2, GL_FLOAT, false, size, offsetof(WideVertex, x));
    pointer(slot->kit[kTextureCoord], 2, GL_FLOAT, false, size, offsetof(WideVertex, u));
    pointer(location(gfx::QuadValue::Alpha), 1, GL_FLOAT, false, size, colour + offsetof(VertexColour, alpha));
    pointer(location(gfx::QuadValue::Multiplier), 4, GL_FLOAT, false, size,
            colour + offsetof(VertexColour, multiplier));
    pointer(location(gfx::QuadValue::Offset), 4, GL_FLOAT, false, size, colour + offsetof(VertexColour, offset));
  }
  // The object's own values are the same for every vertex.
  const ColorTransform identity;
  const ColorTransform& ct = list.colorTransform ? *list.colorTransform : identity;
  constant(slot->kit[kAlpha], float(list.alpha), 0, 0, 1);
  constant(slot->kit[kColorMultiplier], float(ct.redMultiplier), float(ct.greenMultiplier), float(ct.blueMultiplier),
           float(ct.alphaMultiplier));
  constant(slot->kit[kColorOffset], float(ct.redOffset), float(ct.greenOffset), float(ct.blueOffset),
           float(ct.alphaOffset));
  // Comes after the constants but before the draw: an array left on by an earlier batch would hide
  // them.
  enableAttributes(enabled);

  // `quads` counts those written, not those listed. The pattern starts at vertex 0, which the
  // pointers have placed at this list's first vertex, so the indices are read from the start.
  ensureQuadIndices(size_t(quads));
  glDrawElements(GL_TRIANGLES, GLsizei(quads * 6), GL_UNSIGNED_INT, nullptr);
  ++drawCalls_;
  return true;
}

}  // namespace kit
