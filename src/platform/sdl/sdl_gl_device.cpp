#include "platform/sdl/sdl_gl_device.h"

#include <SDL.h>
#define GL_GLEXT_PROTOTYPES 1
#include <SDL_opengl.h>

#include <algorithm>

namespace zmx {

// The entry points in use. The prototypes only lend their types; the
// functions themselves come from SDL_GL_GetProcAddress.
#define ZMX_GL_FUNCTIONS(X)                                                                                  \
  X(glGetString) X(glGetError) X(glViewport) X(glEnable) X(glDisable) X(glBlendFunc) X(glClearColor)         \
  X(glClear) X(glScissor) X(glGenTextures) X(glDeleteTextures) X(glBindTexture) X(glTexImage2D) X(glTexSubImage2D)        \
  X(glTexParameteri) X(glActiveTexture) X(glPixelStorei) X(glReadPixels) X(glDrawArrays) X(glCreateShader)   \
  X(glShaderSource) X(glCompileShader) X(glGetShaderiv) X(glGetShaderInfoLog) X(glCreateProgram)             \
  X(glAttachShader) X(glBindAttribLocation) X(glLinkProgram) X(glGetProgramiv) X(glGetProgramInfoLog)        \
  X(glUseProgram) X(glDeleteShader) X(glDeleteProgram) X(glGetUniformLocation) X(glUniform1i)                \
  X(glUniform2f) X(glUniform1f) X(glGenBuffers) X(glDeleteBuffers) X(glBindBuffer) X(glBufferData)           \
  X(glBufferSubData) X(glGenVertexArrays) X(glBindVertexArray) X(glDeleteVertexArrays)                       \
  X(glEnableVertexAttribArray) X(glVertexAttribPointer) X(glGenFramebuffers) X(glBindFramebuffer)            \
  X(glFramebufferTexture2D) X(glCheckFramebufferStatus) X(glDeleteFramebuffers) X(glBindSampler)            \
  X(glGenRenderbuffers) X(glBindRenderbuffer) X(glRenderbufferStorage) X(glFramebufferRenderbuffer)           \
  X(glDeleteRenderbuffers) X(glDepthFunc) X(glDepthMask)

struct GlFunctions {
#define ZMX_GL_MEMBER(name) decltype(&::name) name = nullptr;
  ZMX_GL_FUNCTIONS(ZMX_GL_MEMBER)
#undef ZMX_GL_MEMBER
  // False with the name of the first entry point that is missing.
  bool Load(std::string& missing) {
#define ZMX_GL_LOAD(name)                                                          \
  name = reinterpret_cast<decltype(&::name)>(SDL_GL_GetProcAddress(#name));      \
  if (!name) {                                                                   \
    missing = #name;                                                             \
    return false;                                                                \
  }
    ZMX_GL_FUNCTIONS(ZMX_GL_LOAD)
#undef ZMX_GL_LOAD
    return true;
  }
};

namespace {

const char* kVertexBody = R"(
in vec2 a_pos;
in vec2 a_uv;
in vec4 a_rect;
in float a_order;
out vec2 v_uv;
flat out vec4 v_rect;
uniform vec2 u_screen;
uniform float u_quads;
void main() {
  vec2 ndc = a_pos / u_screen * 2.0 - 1.0;
  // Later quads lie nearer: the depth test keeps the drawing order.
  gl_Position = vec4(ndc, 1.0 - 2.0 * (a_order + 1.0) / (u_quads + 1.0), 1.0);
  v_uv = a_uv;
  v_rect = a_rect;
}
)";

// Texel t of the quad's rectangle, repeating: the rectangle's own texels
// and no others, whatever lies beside it on the page. t is a whole number;
// the half added before dividing keeps the quotient clear of rounding.
const char* kFetch = R"(
in vec2 v_uv;
flat in vec4 v_rect;
out vec4 o_color;
uniform sampler2D u_page;
vec4 fetch(vec2 t) {
  vec2 size = v_rect.zw;
  return texelFetch(u_page, ivec2(v_rect.xy + t - size * floor((t + 0.5) / size)), 0);
}
)";

const char* kPointBody = R"(
void main() { o_color = fetch(floor(v_uv)); }
)";

// Point sampled for the pass that writes depth: a clear texel leaves the
// pixel, and its depth, as they are.
const char* kCutoutBody = R"(
void main() {
  o_color = fetch(floor(v_uv));
  if (o_color.a < 0.5) discard;
}
)";

// The bilinear filter over the four texels around the sample point.
const char* kLinearBody = R"(
void main() {
  vec2 f = v_uv - 0.5;
  vec2 i = floor(f);
  vec2 a = f - i;
  vec4 top = mix(fetch(i), fetch(i + vec2(1.0, 0.0)), a.x);
  vec4 bottom = mix(fetch(i + vec2(0.0, 1.0)), fetch(i + vec2(1.0, 1.0)), a.x);
  o_color = mix(top, bottom, a.y);
}
)";

// Unit 0 holds the page a draw call samples; the scene's target and the
// page being filled use units of their own.
constexpr int kTargetUnit = 1;
constexpr int kUploadUnit = 2;

}  // namespace

GlQuadDevice::GlQuadDevice() : gl_(std::make_unique<GlFunctions>()) {}

GlQuadDevice::~GlQuadDevice() { Destroy(); }

bool GlQuadDevice::MakeContext(SDL_Window* window, bool es) {
  SDL_GL_ResetAttributes();
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, es ? SDL_GL_CONTEXT_PROFILE_ES : SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, es ? 0 : 3);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  context_ = SDL_GL_CreateContext(window);
  if (!context_) return false;
  es_ = es;
  return true;
}

bool GlQuadDevice::Create(SDL_Window* window, int width, int height) {
  Destroy();
  window_ = window;
  width_ = width;
  height_ = height;
  if (!MakeContext(window, false) && !MakeContext(window, true)) {
    error_ = std::string("no OpenGL 3.3 or OpenGL ES 3.0 context: ") + SDL_GetError();
    return false;
  }
  SDL_GL_MakeCurrent(window, context_);
  std::string missing;
  if (!gl_->Load(missing)) {
    error_ = "the OpenGL function " + missing + " is missing";
    Destroy();
    return false;
  }
  const char* renderer = reinterpret_cast<const char*>(gl_->glGetString(GL_RENDERER));
  description_ = std::string(es_ ? "OpenGL ES 3.0" : "OpenGL 3.3") + " (" + (renderer ? renderer : "?") + ")";
  if (!BuildObjects()) {
    Destroy();
    return false;
  }
  return true;
}

bool GlQuadDevice::BuildObjects() {
  GlFunctions& gl = *gl_;
  const std::string header = es_ ? "#version 300 es\nprecision highp float;\nprecision highp int;\n"
                                 : "#version 330 core\n";
  auto compile = [&](GLenum kind, const char* body) -> GLuint {
    const GLuint s = gl.glCreateShader(kind);
    const std::string text = header + body;
    const char* src = text.c_str();
    gl.glShaderSource(s, 1, &src, nullptr);
    gl.glCompileShader(s);
    GLint ok = 0;
    gl.glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
      char log[512] = {};
      gl.glGetShaderInfoLog(s, sizeof log, nullptr, log);
      error_ = std::string("shader: ") + log;
      gl.glDeleteShader(s);
      return 0;
    }
    return s;
  };
  auto link = [&](const char* fragmentBody, uint32_t& program, int& screenLoc, int& quadsLoc) -> bool {
    const GLuint vs = compile(GL_VERTEX_SHADER, kVertexBody);
    const std::string fragment = std::string(kFetch) + fragmentBody;
    const GLuint fs = vs ? compile(GL_FRAGMENT_SHADER, fragment.c_str()) : 0;
    if (!vs || !fs) {
      if (vs) gl.glDeleteShader(vs);
      return false;
    }
    program = gl.glCreateProgram();
    gl.glAttachShader(program, vs);
    gl.glAttachShader(program, fs);
    gl.glBindAttribLocation(program, 0, "a_pos");
    gl.glBindAttribLocation(program, 1, "a_uv");
    gl.glBindAttribLocation(program, 2, "a_rect");
    gl.glBindAttribLocation(program, 3, "a_order");
    gl.glLinkProgram(program);
    gl.glDeleteShader(vs);
    gl.glDeleteShader(fs);
    GLint linked = 0;
    gl.glGetProgramiv(program, GL_LINK_STATUS, &linked);
    if (!linked) {
      char log[512] = {};
      gl.glGetProgramInfoLog(program, sizeof log, nullptr, log);
      error_ = std::string("program: ") + log;
      return false;
    }
    screenLoc = gl.glGetUniformLocation(program, "u_screen");
    quadsLoc = gl.glGetUniformLocation(program, "u_quads");
    gl.glUseProgram(program);
    gl.glUniform1i(gl.glGetUniformLocation(program, "u_page"), 0);
    return true;
  };
  if (!link(kPointBody, programs_[kPointProgram], screenLocs_[kPointProgram], quadsLocs_[kPointProgram]) ||
      !link(kLinearBody, programs_[kLinearProgram], screenLocs_[kLinearProgram], quadsLocs_[kLinearProgram]) ||
      !link(kCutoutBody, programs_[kCutoutProgram], screenLocs_[kCutoutProgram], quadsLocs_[kCutoutProgram]))
    return false;

  gl.glGenVertexArrays(1, &vao_);
  gl.glBindVertexArray(vao_);
  gl.glGenBuffers(1, &vbo_);
  gl.glBindBuffer(GL_ARRAY_BUFFER, vbo_);
  gl.glBufferData(GL_ARRAY_BUFFER, 6 * sizeof(Vertex), nullptr, GL_STREAM_DRAW);
  const GLsizei stride = sizeof(Vertex);
  const int sizes[4] = {2, 2, 4, 1};
  size_t offset = 0;
  for (GLuint a = 0; a < 4; ++a) {
    gl.glEnableVertexAttribArray(a);
    gl.glVertexAttribPointer(a, sizes[a], GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(offset));
    offset += size_t(sizes[a]) * sizeof(float);
  }

  // The scene's framebuffer; its texture stays bound to a unit of its own.
  gl.glActiveTexture(GL_TEXTURE0 + kTargetUnit);
  gl.glGenTextures(1, &target_);
  gl.glBindTexture(GL_TEXTURE_2D, target_);
  gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  gl.glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width_, height_, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  gl.glGenFramebuffers(1, &fbo_);
  gl.glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
  gl.glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, target_, 0);
  gl.glGenRenderbuffers(1, &depth_);
  gl.glBindRenderbuffer(GL_RENDERBUFFER, depth_);
  gl.glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width_, height_);
  gl.glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth_);
  const GLenum status = gl.glCheckFramebufferStatus(GL_FRAMEBUFFER);
  gl.glBindFramebuffer(GL_FRAMEBUFFER, 0);
  if (status != GL_FRAMEBUFFER_COMPLETE) {
    error_ = "the scene framebuffer is incomplete";
    return false;
  }
  for (int i = 0; i <= kUploadUnit; ++i) gl.glBindSampler(GLuint(i), 0);
  gl.glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  gl.glPixelStorei(GL_PACK_ALIGNMENT, 4);
  SetupDevice(width_, height_, -20000.0f, 20000.0f);
  return gl.glGetError() == GL_NO_ERROR || (error_ = "OpenGL reported an error while setting up", false);
}

void GlQuadDevice::Destroy() {
  if (context_) {
    SDL_GL_MakeCurrent(window_, context_);
    GlFunctions& gl = *gl_;
    if (gl.glDeleteTextures) {
      for (const auto& [id, page] : pages_) gl.glDeleteTextures(1, &page.texture);
      if (target_) gl.glDeleteTextures(1, &target_);
      if (fbo_) gl.glDeleteFramebuffers(1, &fbo_);
      if (depth_) gl.glDeleteRenderbuffers(1, &depth_);
      if (vbo_) gl.glDeleteBuffers(1, &vbo_);
      if (vao_) gl.glDeleteVertexArrays(1, &vao_);
      for (uint32_t program : programs_)
        if (program) gl.glDeleteProgram(program);
    }
    SDL_GL_DeleteContext(context_);
  }
  pages_.clear();
  pageOfTexture_.clear();
  context_ = nullptr;
  target_ = fbo_ = depth_ = vbo_ = vao_ = 0;
  for (uint32_t& program : programs_) program = 0;
  *gl_ = GlFunctions{};
  inScene_ = false;
}

// The quads are transformed already; the depth the device tests is its own
// (the drawing order), so the depth range has nothing to act on here.
void GlQuadDevice::SetupDevice(int width, int height, float, float) {
  if (!context_) return;
  GlFunctions& gl = *gl_;
  gl.glViewport(0, 0, width, height);
  gl.glDisable(GL_CULL_FACE);
  gl.glDisable(GL_DITHER);
  gl.glDisable(GL_DEPTH_TEST);
}

// Drops the copies of pages and quad textures that have gone.
void GlQuadDevice::ReleaseGone() {
  GlFunctions& gl = *gl_;
  for (uint64_t id : TakeReleasedAtlasPages()) {
    if (auto it = pages_.find(id); it != pages_.end()) {
      gl.glDeleteTextures(1, &it->second.texture);
      pages_.erase(it);
    }
  }
  for (uint64_t id : TakeReleasedTextureIds()) {
    if (auto it = pageOfTexture_.find(id); it != pageOfTexture_.end()) {
      if (auto p = pages_.find(it->second); p != pages_.end()) p->second.uploaded.erase(id);
      pageOfTexture_.erase(it);
    }
  }
}

GlQuadDevice::Page& GlQuadDevice::PageOf(const QuadTexture& texture) {
  const AtlasRegion& region = texture.Region();
  auto [it, made] = pages_.try_emplace(region.Page());
  Page& page = it->second;
  if (made) {
    GlFunctions& gl = *gl_;
    gl.glActiveTexture(GL_TEXTURE0 + kUploadUnit);
    gl.glGenTextures(1, &page.texture);
    gl.glBindTexture(GL_TEXTURE_2D, page.texture);
    gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    gl.glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, region.PageWidth(), region.PageHeight(), 0, GL_RGBA,
                    GL_UNSIGNED_BYTE, nullptr);
  }
  if (!page.uploaded.count(texture.Id())) Upload(page, texture);
  return page;
}

void GlQuadDevice::Upload(Page& page, const QuadTexture& texture) {
  GlFunctions& gl = *gl_;
  gl.glActiveTexture(GL_TEXTURE0 + kUploadUnit);
  gl.glBindTexture(GL_TEXTURE_2D, page.texture);
  const std::vector<uint32_t>& texels = texture.Texels();
  if (es_) {
    staging_.resize(texels.size() * 4);
    for (size_t i = 0; i < texels.size(); ++i) {
      const uint32_t t = texels[i];
      staging_[4 * i] = uint8_t(t >> 16);
      staging_[4 * i + 1] = uint8_t(t >> 8);
      staging_[4 * i + 2] = uint8_t(t);
      staging_[4 * i + 3] = uint8_t(t >> 24);
    }
    gl.glTexSubImage2D(GL_TEXTURE_2D, 0, texture.AtlasX(), texture.AtlasY(), texture.Width(), texture.Height(),
                       GL_RGBA, GL_UNSIGNED_BYTE, staging_.data());
  } else {
    gl.glTexSubImage2D(GL_TEXTURE_2D, 0, texture.AtlasX(), texture.AtlasY(), texture.Width(), texture.Height(),
                       GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, texels.data());
  }
  page.uploaded.insert(texture.Id());
  pageOfTexture_[texture.Id()] = texture.AtlasPage();
  ++stats_.uploads;
}

bool GlQuadDevice::BeginScene(Surface& target) {
  if (!context_ || target.Width() != width_ || target.Height() != height_) return false;
  if (SDL_GL_GetCurrentContext() != context_) SDL_GL_MakeCurrent(window_, context_);
  ReleaseGone();
  stats_ = GlSceneStats{};
  sceneTarget_ = &target;
  clipX0_ = clipY0_ = 0;
  clipX1_ = width_;
  clipY1_ = height_;
  sceneFilter_ = 0;
  run_ = TileRun{};
  for (Pass& pass : passes_) pass.Clear();
  targetCovered_ = false;
  inScene_ = true;
  return true;
}

void GlQuadDevice::SetClip(int x0, int y0, int x1, int y1) {
  if (!inScene_) return;
  clipX0_ = std::clamp(x0, 0, width_);
  clipX1_ = std::clamp(x1, clipX0_, width_);
  clipY0_ = std::clamp(y0, 0, height_);
  clipY1_ = std::clamp(y1, clipY0_, height_);
}

void GlQuadDevice::SetMagFilter(TextureFilter filter) { sceneFilter_ = filter == TextureFilter::Linear ? 1 : 0; }

// Appends one quad (corners top-left, top-right, bottom-left, bottom-right)
// to the scene: to the current draw call when that samples the same page
// with the same filter, else to a new one.
void GlQuadDevice::Emit(uint64_t page, const float (&x)[4], const float (&y)[4], const float (&u)[4],
                        const float (&v)[4], float rx, float ry, float rw, float rh, int filter, bool opaqueOrClear) {
  const float minX = std::min({x[0], x[1], x[2], x[3]}), maxX = std::max({x[0], x[1], x[2], x[3]});
  const float minY = std::min({y[0], y[1], y[2], y[3]}), maxY = std::max({y[0], y[1], y[2], y[3]});
  if (maxX <= float(clipX0_) || minX >= float(clipX1_) || maxY <= float(clipY0_) || minY >= float(clipY1_)) return;
  // A point-sampled quad whose texels each cover or leave what is below
  // goes to the pass that writes depth.
  const bool cover = filter == 0 && opaqueOrClear;
  Pass& pass = passes_[cover ? kCoverPass : kBlendedPass];
  if (pass.batches.empty() || pass.batches.back().page != page || pass.batches.back().filter != filter)
    pass.batches.push_back(Batch{pass.vertices.size(), 0, page, filter});
  const float order = float(stats_.drawnQuads);
  for (int k : {0, 1, 2, 2, 1, 3}) pass.vertices.push_back({x[k], y[k], u[k], v[k], rx, ry, rw, rh, order});
  pass.batches.back().count += 6;
  ++stats_.drawnQuads;
  const float w = std::min(maxX, float(clipX1_)) - std::max(minX, float(clipX0_));
  const float h = std::min(maxY, float(clipY1_)) - std::max(minY, float(clipY0_));
  stats_.drawnPixels += int64_t(w * h);
  if (cover) stats_.coverPixels += int64_t(w * h);
}

// The tiles of one frame, as the quad batch makes them: the texture whole
// (coordinates 0 to 1), 1:1, point-sampled, each tile right of the one
// before or starting the next row under the first, on the same page at
// the same offset. False when the quad does not continue the run (which
// is then ended) or cannot be part of one.
bool GlQuadDevice::JoinRun(const QuadTexture& texture, const QuadVertex (&v)[4]) {
  const float x0 = v[0].x, y0 = v[0].y, w = v[3].x - v[0].x, h = v[3].y - v[0].y;
  const bool tile = sceneFilter_ == 0 && v[0].tu == 0 && v[0].tv == 0 && v[3].tu == 1 && v[3].tv == 1 &&
                    v[1].x == v[3].x && v[1].y == v[0].y && v[2].x == v[0].x && v[2].y == v[3].y &&
                    v[1].tu == 1 && v[1].tv == 0 && v[2].tu == 0 && v[2].tv == 1 &&
                    w == float(texture.Width()) && h == float(texture.Height());
  if (!tile) {
    EndRun();
    return false;
  }
  const float dx = x0 - float(texture.AtlasX()), dy = y0 - float(texture.AtlasY());
  TileRun& r = run_;
  if (r.active && r.page == texture.AtlasPage() && r.dx == dx && r.dy == dy && r.w == w && r.h == h) {
    if (y0 == r.lastY && x0 == r.lastX + w && (r.cols == 0 || r.col < r.cols)) {
      ++r.col;
      r.lastX = x0;
      r.opaqueOrClear = r.opaqueOrClear && texture.OpaqueOrClear();
      return true;
    }
    if (x0 == r.x0 && y0 == r.lastY + h && (r.cols == 0 || r.col == r.cols)) {
      if (r.cols == 0) r.cols = r.col;
      ++r.rows;
      r.col = 1;
      r.lastX = x0;
      r.lastY = y0;
      r.opaqueOrClear = r.opaqueOrClear && texture.OpaqueOrClear();
      return true;
    }
  }
  EndRun();
  r = TileRun{true, texture.AtlasPage(), dx, dy, w, h, x0, y0, x0, y0, 0, 0, 1, texture.OpaqueOrClear()};
  return true;
}

// Draws the run's tiles as one quad over their place on the page (two when
// the last row is not whole).
void GlQuadDevice::EndRun() {
  TileRun& r = run_;
  if (!r.active) return;
  r.active = false;
  auto rect = [&](float left, float top, float right, float bottom) {
    const float xs[4] = {left, right, left, right}, ys[4] = {top, top, bottom, bottom};
    const float w = right - left, h = bottom - top;
    const float us[4] = {0, w, 0, w}, vs[4] = {0, 0, h, h};
    Emit(r.page, xs, ys, us, vs, left - r.dx, top - r.dy, w, h, 0, r.opaqueOrClear);
  };
  if (r.cols == 0) return rect(r.x0, r.y0, r.x0 + float(r.col) * r.w, r.y0 + r.h);
  const int whole = r.rows + (r.col == r.cols ? 1 : 0);
  rect(r.x0, r.y0, r.x0 + float(r.cols) * r.w, r.y0 + float(whole) * r.h);
  if (r.col != r.cols) {
    const float top = r.y0 + float(r.rows) * r.h;
    rect(r.x0, top, r.x0 + float(r.col) * r.w, top + r.h);
  }
}

void GlQuadDevice::DrawQuad(const QuadTexture& texture, const QuadVertex (&v)[4]) {
  if (!inScene_ || texture.Width() <= 0 || texture.Height() <= 0) return;
  ++stats_.quads;
  PageOf(texture);
  if (JoinRun(texture, v)) return;
  const float tw = float(texture.Width()), th = float(texture.Height());
  float xs[4], ys[4], us[4], vs[4];
  for (int k = 0; k < 4; ++k) {
    xs[k] = v[k].x;
    ys[k] = v[k].y;
    us[k] = v[k].tu * tw;
    vs[k] = v[k].tv * th;
  }
  Emit(texture.AtlasPage(), xs, ys, us, vs, float(texture.AtlasX()), float(texture.AtlasY()), tw, th, sceneFilter_,
       texture.OpaqueOrClear());
}

// First the quads whose texels are opaque or clear, nearest first, writing
// depth where a texel covers: a pixel that a later quad covers is not
// shaded for the quads under it. Then the quads that blend, in their order,
// tested against that depth. The picture is the one that drawing every quad
// in order would give: an opaque texel replaces what is under it, a clear
// one leaves it, and a blended quad lands on what lies under it. In
// painter's order (no quad blends) the covering quads are drawn first to
// last without depth: the same picture, and no depth buffer to clear.
void GlQuadDevice::DrawScene(bool painter) {
  EndRun();
  Pass& opaque = passes_[kCoverPass];
  Pass& blended = passes_[kBlendedPass];
  if (opaque.vertices.empty() && blended.vertices.empty()) return;
  std::vector<Vertex>& all = upload_;
  std::vector<Batch>& order = drawOrder_;
  all.clear();
  order.clear();
  if (painter) {
    all.assign(opaque.vertices.begin(), opaque.vertices.end());
    order.assign(opaque.batches.begin(), opaque.batches.end());
  } else {
    // The covering pass goes from the last quad to the first.
    all.reserve(opaque.vertices.size() + blended.vertices.size());
    for (size_t q = opaque.vertices.size(); q >= 6; q -= 6)
      all.insert(all.end(), opaque.vertices.begin() + ptrdiff_t(q - 6), opaque.vertices.begin() + ptrdiff_t(q));
    for (auto it = opaque.batches.rbegin(); it != opaque.batches.rend(); ++it)
      order.push_back(Batch{opaque.vertices.size() - it->first - it->count, it->count, it->page, it->filter});
  }
  const size_t opaqueBatches = order.size();
  for (const Batch& b : blended.batches) order.push_back(Batch{all.size() + b.first, b.count, b.page, b.filter});
  all.insert(all.end(), blended.vertices.begin(), blended.vertices.end());

  GlFunctions& gl = *gl_;
  gl.glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(all.size() * sizeof(Vertex)), all.data(), GL_STREAM_DRAW);
  gl.glActiveTexture(GL_TEXTURE0);
  if (painter) gl.glDisable(GL_DEPTH_TEST);
  else gl.glEnable(GL_DEPTH_TEST);
  gl.glDepthFunc(GL_LESS);
  gl.glDepthMask(GL_TRUE);
  gl.glDisable(GL_BLEND);
  uint64_t bound = 0;
  int program = -1;
  for (size_t i = 0; i < order.size(); ++i) {
    const Batch& b = order[i];
    if (i == opaqueBatches) {
      gl.glDepthMask(GL_FALSE);
      gl.glEnable(GL_BLEND);
      gl.glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    }
    const auto it = pages_.find(b.page);
    if (it == pages_.end()) continue;
    const int wanted = i < opaqueBatches ? kCutoutProgram : b.filter == 1 ? kLinearProgram : kPointProgram;
    if (wanted != program) {
      program = wanted;
      gl.glUseProgram(programs_[program]);
      gl.glUniform2f(screenLocs_[program], float(width_), float(height_));
      gl.glUniform1f(quadsLocs_[program], float(stats_.drawnQuads));
    }
    if (bound != b.page) {
      gl.glBindTexture(GL_TEXTURE_2D, it->second.texture);
      bound = b.page;
      ++stats_.textureBinds;
    }
    gl.glDrawArrays(GL_TRIANGLES, GLint(b.first), GLsizei(b.count));
    ++stats_.drawCalls;
  }
  gl.glDepthMask(GL_TRUE);
  gl.glDisable(GL_DEPTH_TEST);
}

// The scene starts from what the back buffer holds; row y of the screen is
// row y of the framebuffer throughout. Only the clip's rectangle goes to
// the GPU and comes back, and only the clip is drawn.
void GlQuadDevice::EndScene(Surface& target) {
  if (!inScene_) return;
  inScene_ = false;
  if (&target != sceneTarget_ || target.Width() != width_ || target.Height() != height_) return;
  EndRun();
  if (clipX0_ >= clipX1_ || clipY0_ >= clipY1_) {
    for (Pass& pass : passes_) pass.Clear();
    return;
  }
  GlFunctions& gl = *gl_;
  const int x0 = clipX0_, y0 = clipY0_, cols = clipX1_ - clipX0_, rows = clipY1_ - clipY0_;
  const size_t stride = size_t(width_);
  uint32_t* corner = target.Row(y0) + x0;
  gl.glActiveTexture(GL_TEXTURE0 + kTargetUnit);
  if (targetCovered_) {
    // Nothing of the target shows through: it need not go to the GPU.
  } else if (es_) {
    staging_.resize(size_t(cols) * size_t(rows) * 4);
    uint8_t* out = staging_.data();
    for (int y = 0; y < rows; ++y) {
      const uint32_t* row = corner + size_t(y) * stride;
      for (int x = 0; x < cols; ++x, out += 4) {
        out[0] = uint8_t(row[x] >> 16);
        out[1] = uint8_t(row[x] >> 8);
        out[2] = uint8_t(row[x]);
        out[3] = 255;
      }
    }
    gl.glTexSubImage2D(GL_TEXTURE_2D, 0, x0, y0, cols, rows, GL_RGBA, GL_UNSIGNED_BYTE, staging_.data());
  } else {
    gl.glPixelStorei(GL_UNPACK_ROW_LENGTH, width_);
    gl.glTexSubImage2D(GL_TEXTURE_2D, 0, x0, y0, cols, rows, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, corner);
    gl.glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
  }
  gl.glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
  gl.glViewport(0, 0, width_, height_);
  gl.glEnable(GL_SCISSOR_TEST);
  gl.glScissor(x0, y0, cols, rows);
  // A small scene without blended quads is drawn in painter's order: the
  // depth buffer's clear (scissored, so not a cheap one) would cost more
  // than the quads drawn over each other.
  const bool painter = passes_[kBlendedPass].vertices.empty() && int64_t(cols) * rows * 4 <= int64_t(width_) * height_;
  if (!painter) {
    gl.glDepthMask(GL_TRUE);
    gl.glClear(GL_DEPTH_BUFFER_BIT);
  }
  gl.glBindVertexArray(vao_);
  gl.glBindBuffer(GL_ARRAY_BUFFER, vbo_);
  DrawScene(painter);
  for (Pass& pass : passes_) pass.Clear();
  if (es_) {
    staging_.resize(size_t(cols) * size_t(rows) * 4);
    gl.glReadPixels(x0, y0, cols, rows, GL_RGBA, GL_UNSIGNED_BYTE, staging_.data());
    const uint8_t* in = staging_.data();
    for (int y = 0; y < rows; ++y) {
      uint32_t* row = corner + size_t(y) * stride;
      for (int x = 0; x < cols; ++x, in += 4) row[x] = uint32_t(in[0]) << 16 | uint32_t(in[1]) << 8 | in[2];
    }
  } else {
    gl.glPixelStorei(GL_PACK_ROW_LENGTH, width_);
    gl.glReadPixels(x0, y0, cols, rows, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, corner);
    gl.glPixelStorei(GL_PACK_ROW_LENGTH, 0);
    for (int y = 0; y < rows; ++y) {
      uint32_t* row = corner + size_t(y) * stride;
      for (int x = 0; x < cols; ++x) row[x] &= 0xFFFFFF;
    }
  }
  gl.glBindFramebuffer(GL_FRAMEBUFFER, 0);
  gl.glDisable(GL_SCISSOR_TEST);
  gl.glDisable(GL_BLEND);
}

}  // namespace zmx
