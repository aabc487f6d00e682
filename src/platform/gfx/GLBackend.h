#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/gfx/BitmapData.h"
#include "platform/gfx/FramePacer.h"
#include "platform/gfx/RenderBackend.h"
#include "platform/gfx/Shader.h"

namespace kit {

// The one place that talks to OpenGL (3.3 core, through libepoxy): textures
// of bitmaps, shader programs, render targets and the draw calls of batches.
// Made and used on the frame-loop thread with the window's GL context
// current. A frame is drawn straight into the window until somebody reads
// frames back: from the first readFramePixels() on, frames are drawn into an
// offscreen picture of the window's size, which present() copies to the
// window and reads come from. The first read takes the window's own buffer,
// which holds the last frame where the window keeps its pixels after a swap
// (offscreen windows); a window that drops them gives undefined pixels to
// that one read.
//
// Bitmaps and shaders may die on any thread: their GL objects are released
// at once on the frame-loop thread, otherwise at the start of the next frame.
class GLBackend : public RenderBackend {
 public:
  GLBackend();
  ~GLBackend() override;
  GLBackend(const GLBackend&) = delete;
  GLBackend& operator=(const GLBackend&) = delete;

  // Starts a frame of width x height pixels, cleared to `background`
  // (0xAARRGGBB), once GL has finished the frame before the last one: no
  // more than kFramesInFlight frames are ever queued in the driver.
  void beginFrame(int width, int height, uint32_t background);
  static constexpr int kFramesInFlight = FramePacer::kFramesInFlight;
  // Copies a frame drawn offscreen to the window's back buffer (the caller
  // swaps); nothing for a frame drawn straight into the window.
  void present();
  // Pixels of the last frame as 0xAARRGGBB, rows from the top; pixels
  // outside the frame read as 0.
  std::vector<uint32_t> readFramePixels(int x, int y, int width, int height);
  // The bitmap's texture, made or brought up to date now rather than at its
  // first draw; a bitmap without a picture has none.
  void uploadAhead(const BitmapData& bitmap);

  int targetWidth() const override;
  int targetHeight() const override;
  void draw(const DrawBatch& batch) override;
  // Quads of the quad shader (or of any shader without per-vertex values of
  // its own) become vertices here, once, straight into the frame's vertex
  // storage; colours travel as 4 bytes per vertex while they fit.
  bool drawQuads(const QuadList& list) override;
  // A scissored clear: no fragment runs.
  bool fillArea(const PixelRect& area, const float (&rgb)[3]) override;
  int pushTarget(int width, int height) override;
  void popTarget() override;
  void releaseTarget(int id) override;

  // Number of draw calls since beginFrame (for benchmarks and tests).
  int drawCalls() const { return drawCalls_; }

  // Textures of bitmaps alive in GL now (tests check that none leak).
  static int bitmapTextureCount();
  // A picture goes up to its texture in bands of rows of about this many
  // pixels (4 MB), so that the room kept for that stays small whatever the
  // size of the largest picture; a band is still large enough for the
  // premultiplication to share out among threads.
  static constexpr int kUploadBandPixels = 1 << 20;

  // Called when a bitmap or shader lets go of its GL object.
  static void releaseTexture(BitmapData::TextureSlot& slot);
  static void releaseProgram(unsigned id, unsigned context);
  // Shader programs alive in GL now: one per set of sources in use.
  static int programCount();
  // Waits until GL has drawn every frame given to it, on the frame-loop
  // thread (nothing elsewhere). A software driver queues frames and holds
  // their commands, buffers and the textures they use until they are drawn:
  // after this, the memory of the process is what the program holds.
  static void finishDrawing();

 private:
  // Target 0 is the frame: the window's framebuffer (framebuffer 0) while
  // frames go straight to the window, an offscreen picture otherwise.
  struct Target {
    unsigned framebuffer = 0, texture = 0;
    int width = 0, height = 0;
    bool inUse = false;
    int idleFrames = 0;
  };

  // A buffer written from the start each frame: draws take consecutive
  // ranges of it; it grows (and is never shrunk) to what a frame needs.
  struct Stream {
    unsigned buffer = 0;
    unsigned target = 0;  // GL_ARRAY_BUFFER or GL_ELEMENT_ARRAY_BUFFER
    size_t capacity = 0, used = 0;
  };

  // The shader's program, shared with the shaders of the same sources;
  // null when it does not build.
  Shader::Program* program(const Shader& shader);
  bool compileProgram(const Shader& shader, Shader::Program& program);
  // The settings every draw starts with; null when nothing can be drawn.
  Shader::Program* prepare(const Shader& shader, const DrawBatch& batch);
  unsigned textureOf(const BitmapData& bitmap, int unit);
  void bindTexture(int unit, const RenderTexture& texture, TextureFilter filter, TextureWrap wrap);
  void useTexture(int unit, unsigned id);
  void forgetTextures();
  void bindTarget(int id);
  // Whether draws land in the window now: GL's rows then run from the
  // bottom, where every other target's run from the top.
  bool drawingToWindow() const { return toWindow_ && !stack_.empty() && stack_.back() == 0; }
  void setBlend(BlendMode mode);
  void setScissor(const std::optional<PixelRect>& clip);
  void setUniforms(const Shader& shader, Shader::Program& slot, const DrawBatch& batch);
  void setAttributes(const Shader& shader, const Shader::Program& slot, const DrawBatch& batch);
  void enableAttributes(uint32_t enabled);
  void bindElements(unsigned buffer);
  // Room for `bytes` in the stream, mapped for writing (null when GL
  // refuses); `offset` is where it starts in the buffer. Unmap before drawing.
  void* map(Stream& stream, size_t bytes, size_t& offset);
  void unmap(Stream& stream);
  void ensureQuadIndices(size_t quads);
  void ensureFrameTarget(int width, int height);
  void boundFramesInFlight();
  void createTarget(Target& t, int width, int height);
  void deleteTarget(Target& t);

  unsigned context_ = 0;
  std::unique_ptr<GraphicsShader> standardShader_;
  unsigned vertexArray_ = 0;
  Stream vertices_, indices_;
  // The quads' index pattern (0 1 2 1 3 2, then 4 more per quad), written
  // only when a draw needs more quads than it holds.
  unsigned quadIndexBuffer_ = 0;
  size_t quadIndexCount_ = 0;
  unsigned boundElements_ = 0;
  std::array<unsigned, 16> boundTextures_{}, boundSamplers_{};
  int activeUnit_ = -1;
  unsigned white_ = 0;
  std::array<unsigned, 4> samplers_{};  // by filter * 2 + wrap
  std::vector<Target> targets_;          // 0 is the frame
  // The programs of this context by their sources (vertex, a zero, fragment).
  std::unordered_map<std::string, std::weak_ptr<Shader::Program>> programs_;
  std::vector<int> stack_;
  uint32_t enabledAttributes_ = 0;
  // GL state as last set, so that unchanged state costs no call.
  unsigned boundProgram_ = 0;
  int blendSet_ = -1;
  std::optional<PixelRect> scissorSet_;
  bool scissorInWindow_ = false;
  // Frames go to the window until a read asks for them to be kept.
  bool keepFrames_ = false;
  bool toWindow_ = false;  // the frame being drawn (or last drawn) is in the window
  // Scratch of the draws, kept with its room.
  std::vector<size_t> attributeOffsets_;
  std::vector<float> floats_;
  std::vector<int> ints_;
  std::vector<uint32_t> premultiplied_;  // one band of rows on its way up
  int drawCalls_ = 0;
  FramePacer pacer_;
};

}  // namespace kit
