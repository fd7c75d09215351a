#include "platform/sdl/sdl_gl_device.h"

#include <SDL.h>
#define GL_GLEXT_PROTOTYPES 1
#include <SDL_opengl.h>

namespace zmx {

// The entry points in use. The prototypes only lend their types; the
// functions themselves come from SDL_GL_GetProcAddress.
#define ZMX_GL_FUNCTIONS(X)                                                                                  \
  X(glGetString) X(glGetError) X(glViewport) X(glEnable) X(glDisable) X(glBlendFunc) X(glClearColor)         \
  X(glClear) X(glGenTextures) X(glDeleteTextures) X(glBindTexture) X(glTexImage2D) X(glTexSubImage2D)        \
  X(glTexParameteri) X(glActiveTexture) X(glPixelStorei) X(glReadPixels) X(glDrawArrays) X(glCreateShader)   \
  X(glShaderSource) X(glCompileShader) X(glGetShaderiv) X(glGetShaderInfoLog) X(glCreateProgram)             \
  X(glAttachShader) X(glBindAttribLocation) X(glLinkProgram) X(glGetProgramiv) X(glGetProgramInfoLog)        \
  X(glUseProgram) X(glDeleteShader) X(glDeleteProgram) X(glGetUniformLocation) X(glUniform1i)                \
  X(glUniform2f) X(glUniform1f) X(glGenBuffers) X(glDeleteBuffers) X(glBindBuffer) X(glBufferData)           \
  X(glBufferSubData) X(glGenVertexArrays) X(glBindVertexArray) X(glDeleteVertexArrays)                       \
  X(glEnableVertexAttribArray) X(glVertexAttribPointer) X(glGenFramebuffers) X(glBindFramebuffer)            \
  X(glFramebufferTexture2D) X(glCheckFramebufferStatus) X(glDeleteFramebuffers) X(glGenSamplers)             \
  X(glSamplerParameteri) X(glBindSampler) X(glDeleteSamplers)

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
out vec2 v_uv;
uniform vec2 u_screen;
uniform float u_flip;
void main() {
  vec2 ndc = a_pos / u_screen * 2.0 - 1.0;
  gl_Position = vec4(ndc.x, ndc.y * u_flip, 0.0, 1.0);
  v_uv = a_uv;
}
)";

const char* kFragmentBody = R"(
in vec2 v_uv;
out vec4 o_color;
uniform sampler2D u_tex;
void main() { o_color = texture(u_tex, v_uv); }
)";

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
  const std::string header = es_ ? "#version 300 es\nprecision highp float;\n" : "#version 330 core\n";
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
  const GLuint vs = compile(GL_VERTEX_SHADER, kVertexBody);
  const GLuint fs = vs ? compile(GL_FRAGMENT_SHADER, kFragmentBody) : 0;
  if (!vs || !fs) {
    if (vs) gl.glDeleteShader(vs);
    return false;
  }
  program_ = gl.glCreateProgram();
  gl.glAttachShader(program_, vs);
  gl.glAttachShader(program_, fs);
  gl.glBindAttribLocation(program_, 0, "a_pos");
  gl.glBindAttribLocation(program_, 1, "a_uv");
  gl.glLinkProgram(program_);
  gl.glDeleteShader(vs);
  gl.glDeleteShader(fs);
  GLint linked = 0;
  gl.glGetProgramiv(program_, GL_LINK_STATUS, &linked);
  if (!linked) {
    char log[512] = {};
    gl.glGetProgramInfoLog(program_, sizeof log, nullptr, log);
    error_ = std::string("program: ") + log;
    return false;
  }
  screenLoc_ = gl.glGetUniformLocation(program_, "u_screen");
  flipLoc_ = gl.glGetUniformLocation(program_, "u_flip");
  texLoc_ = gl.glGetUniformLocation(program_, "u_tex");

  gl.glGenVertexArrays(1, &vao_);
  gl.glBindVertexArray(vao_);
  gl.glGenBuffers(1, &vbo_);
  gl.glBindBuffer(GL_ARRAY_BUFFER, vbo_);
  gl.glBufferData(GL_ARRAY_BUFFER, 16 * sizeof(float), nullptr, GL_DYNAMIC_DRAW);
  gl.glEnableVertexAttribArray(0);
  gl.glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 4 * sizeof(float), nullptr);
  gl.glEnableVertexAttribArray(1);
  gl.glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, 4 * sizeof(float),
                           reinterpret_cast<const void*>(2 * sizeof(float)));

  // Texture stage 0's two magnification states, repeating addressing.
  gl.glGenSamplers(2, samplers_);
  for (int i = 0; i < 2; ++i) {
    const GLint f = i ? GL_LINEAR : GL_NEAREST;
    gl.glSamplerParameteri(samplers_[i], GL_TEXTURE_MAG_FILTER, f);
    gl.glSamplerParameteri(samplers_[i], GL_TEXTURE_MIN_FILTER, f);
    gl.glSamplerParameteri(samplers_[i], GL_TEXTURE_WRAP_S, GL_REPEAT);
    gl.glSamplerParameteri(samplers_[i], GL_TEXTURE_WRAP_T, GL_REPEAT);
  }

  // The scene's framebuffer, and the texture frames are shown from.
  auto makeTarget = [&](GLuint& tex) {
    gl.glGenTextures(1, &tex);
    gl.glBindTexture(GL_TEXTURE_2D, tex);
    gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    gl.glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width_, height_, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  };
  makeTarget(target_);
  makeTarget(presentTexture_);
  gl.glGenFramebuffers(1, &fbo_);
  gl.glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
  gl.glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, target_, 0);
  const GLenum status = gl.glCheckFramebufferStatus(GL_FRAMEBUFFER);
  gl.glBindFramebuffer(GL_FRAMEBUFFER, 0);
  if (status != GL_FRAMEBUFFER_COMPLETE) {
    error_ = "the scene framebuffer is incomplete";
    return false;
  }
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
      for (const auto& [id, tex] : textures_) gl.glDeleteTextures(1, &tex);
      if (target_) gl.glDeleteTextures(1, &target_);
      if (presentTexture_) gl.glDeleteTextures(1, &presentTexture_);
      if (fbo_) gl.glDeleteFramebuffers(1, &fbo_);
      if (vbo_) gl.glDeleteBuffers(1, &vbo_);
      if (vao_) gl.glDeleteVertexArrays(1, &vao_);
      if (samplers_[0]) gl.glDeleteSamplers(2, samplers_);
      if (program_) gl.glDeleteProgram(program_);
    }
    SDL_GL_DeleteContext(context_);
  }
  textures_.clear();
  context_ = nullptr;
  target_ = presentTexture_ = fbo_ = vbo_ = vao_ = program_ = 0;
  samplers_[0] = samplers_[1] = 0;
  *gl_ = GlFunctions{};
  inScene_ = false;
}

// The quads are transformed already and depth is never tested, so the
// depth range has nothing to act on here.
void GlQuadDevice::SetupDevice(int width, int height, float, float) {
  if (!context_) return;
  GlFunctions& gl = *gl_;
  gl.glViewport(0, 0, width, height);
  gl.glDisable(GL_CULL_FACE);
  gl.glDisable(GL_DITHER);
  gl.glDisable(GL_DEPTH_TEST);
}

uint32_t GlQuadDevice::TextureOf(const TDirect3DTexture2& texture) {
  if (auto it = textures_.find(texture.Id()); it != textures_.end()) return it->second;
  GlFunctions& gl = *gl_;
  GLuint tex = 0;
  gl.glGenTextures(1, &tex);
  gl.glBindTexture(GL_TEXTURE_2D, tex);
  staging_.resize(texture.Texels().size() * 4);
  for (size_t i = 0; i < texture.Texels().size(); ++i) {
    const uint32_t t = texture.Texels()[i];
    staging_[4 * i] = uint8_t(t >> 16);
    staging_[4 * i + 1] = uint8_t(t >> 8);
    staging_[4 * i + 2] = uint8_t(t);
    staging_[4 * i + 3] = uint8_t(t >> 24);
  }
  gl.glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, texture.Width(), texture.Height(), 0, GL_RGBA, GL_UNSIGNED_BYTE,
                  staging_.data());
  textures_.emplace(texture.Id(), tex);
  return tex;
}

bool GlQuadDevice::BeginScene(Surface& target) {
  if (!context_ || target.Width() != width_ || target.Height() != height_) return false;
  SDL_GL_MakeCurrent(window_, context_);
  GlFunctions& gl = *gl_;
  for (uint64_t id : TakeReleasedTextureIds()) {
    if (auto it = textures_.find(id); it != textures_.end()) {
      gl.glDeleteTextures(1, &it->second);
      textures_.erase(it);
    }
  }
  // The scene starts from what the back buffer holds; row y of the screen
  // is row y of the framebuffer throughout.
  staging_.resize(size_t(width_) * size_t(height_) * 4);
  const std::vector<uint32_t>& px = target.Pixels();
  for (size_t i = 0; i < px.size(); ++i) {
    staging_[4 * i] = uint8_t(px[i] >> 16);
    staging_[4 * i + 1] = uint8_t(px[i] >> 8);
    staging_[4 * i + 2] = uint8_t(px[i]);
    staging_[4 * i + 3] = 255;
  }
  gl.glBindTexture(GL_TEXTURE_2D, target_);
  gl.glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, staging_.data());
  gl.glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
  gl.glViewport(0, 0, width_, height_);
  gl.glEnable(GL_BLEND);
  gl.glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  gl.glUseProgram(program_);
  gl.glUniform2f(screenLoc_, float(width_), float(height_));
  gl.glUniform1f(flipLoc_, 1.0f);
  gl.glUniform1i(texLoc_, 0);
  gl.glActiveTexture(GL_TEXTURE0);
  gl.glBindVertexArray(vao_);
  gl.glBindBuffer(GL_ARRAY_BUFFER, vbo_);
  gl.glBindSampler(0, samplers_[0]);
  sceneSampler_ = 0;
  sceneQuads_.clear();
  sceneVertices_.clear();
  inScene_ = true;
  return true;
}

void GlQuadDevice::SetMagFilter(TextureFilter filter) {
  const int sampler = filter == TextureFilter::Linear ? 1 : 0;
  if (inScene_) sceneSampler_ = sampler;
  else if (context_) gl_->glBindSampler(0, samplers_[sampler]);
}

void GlQuadDevice::DrawStrip(const float (&xyuv)[16]) {
  GlFunctions& gl = *gl_;
  gl.glBufferSubData(GL_ARRAY_BUFFER, 0, sizeof xyuv, xyuv);
  gl.glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
}

// The quads of a scene are kept until its end and then drawn from one
// vertex buffer upload: a software rasteriser (Mesa's llvmpipe) finishes
// every pending draw before a buffer in use may be rewritten, which made an
// upload per quad cost a whole flush per quad. Order, textures and filters
// are those of the calls.
void GlQuadDevice::DrawQuad(const TDirect3DTexture2& texture, const QuadVertex (&v)[4]) {
  if (!inScene_ || texture.Width() <= 0 || texture.Height() <= 0) return;
  sceneQuads_.push_back({TextureOf(texture), sceneSampler_});
  for (int k = 0; k < 4; ++k) {
    sceneVertices_.push_back(v[k].x);
    sceneVertices_.push_back(v[k].y);
    sceneVertices_.push_back(v[k].tu);
    sceneVertices_.push_back(v[k].tv);
  }
}

void GlQuadDevice::DrawSceneQuads() {
  if (sceneQuads_.empty()) return;
  GlFunctions& gl = *gl_;
  gl.glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(sceneVertices_.size() * sizeof(float)), sceneVertices_.data(),
                  GL_STREAM_DRAW);
  int sampler = 0;
  for (size_t i = 0; i < sceneQuads_.size(); ++i) {
    const SceneQuad& q = sceneQuads_[i];
    if (q.sampler != sampler) gl.glBindSampler(0, samplers_[q.sampler]);
    sampler = q.sampler;
    gl.glBindTexture(GL_TEXTURE_2D, q.texture);
    gl.glDrawArrays(GL_TRIANGLE_STRIP, GLint(4 * i), 4);
  }
  // Back to the one-quad size the presentation's strip uses.
  gl.glBufferData(GL_ARRAY_BUFFER, 16 * sizeof(float), nullptr, GL_DYNAMIC_DRAW);
  gl.glBindSampler(0, samplers_[sceneSampler_]);
  sceneQuads_.clear();
  sceneVertices_.clear();
}

void GlQuadDevice::EndScene(Surface& target) {
  if (!inScene_) return;
  inScene_ = false;
  DrawSceneQuads();
  GlFunctions& gl = *gl_;
  staging_.resize(size_t(width_) * size_t(height_) * 4);
  gl.glReadPixels(0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, staging_.data());
  gl.glBindFramebuffer(GL_FRAMEBUFFER, 0);
  gl.glDisable(GL_BLEND);
  if (target.Width() != width_ || target.Height() != height_) return;
  std::vector<uint32_t>& px = target.Pixels();
  for (size_t i = 0; i < px.size(); ++i)
    px[i] = uint32_t(staging_[4 * i]) << 16 | uint32_t(staging_[4 * i + 1]) << 8 | staging_[4 * i + 2];
}

void GlQuadDevice::Present(const Surface& frame, int drawableW, int drawableH, int x, int y, int w, int h) {
  if (!context_ || frame.Width() != width_ || frame.Height() != height_) return;
  SDL_GL_MakeCurrent(window_, context_);
  GlFunctions& gl = *gl_;
  staging_.resize(size_t(width_) * size_t(height_) * 4);
  const std::vector<uint32_t>& px = frame.Pixels();
  for (size_t i = 0; i < px.size(); ++i) {
    staging_[4 * i] = uint8_t(px[i] >> 16);
    staging_[4 * i + 1] = uint8_t(px[i] >> 8);
    staging_[4 * i + 2] = uint8_t(px[i]);
    staging_[4 * i + 3] = 255;
  }
  gl.glBindTexture(GL_TEXTURE_2D, presentTexture_);
  gl.glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, staging_.data());
  gl.glBindFramebuffer(GL_FRAMEBUFFER, 0);
  gl.glViewport(0, 0, drawableW, drawableH);
  gl.glClearColor(0, 0, 0, 1);
  gl.glClear(GL_COLOR_BUFFER_BIT);
  gl.glViewport(x, drawableH - y - h, w, h);
  gl.glDisable(GL_BLEND);
  gl.glUseProgram(program_);
  gl.glUniform2f(screenLoc_, float(width_), float(height_));
  gl.glUniform1f(flipLoc_, -1.0f);  // the window's rows run bottom up
  gl.glUniform1i(texLoc_, 0);
  gl.glActiveTexture(GL_TEXTURE0);
  gl.glBindSampler(0, samplers_[0]);
  gl.glBindVertexArray(vao_);
  gl.glBindBuffer(GL_ARRAY_BUFFER, vbo_);
  const float W = float(width_), H = float(height_);
  const float xyuv[16] = {0, 0, 0, 0, W, 0, 1, 0, 0, H, 0, 1, W, H, 1, 1};
  DrawStrip(xyuv);
  SDL_GL_SwapWindow(window_);
  gl.glViewport(0, 0, width_, height_);
}

}  // namespace zmx
