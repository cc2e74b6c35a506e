// The application frame: the process-wide services, the start-up and shut-down order, one
// update and one render per host frame, and the one current scene with its deferred switch.
// GL thread only.
#pragma once

#include <memory>
#include <string>

#include "app/Scene.h"
#include "base/Matrix.h"

namespace rinto {

class DebugInfo;
class DepthStencil;
class FrameBuffer;
class Point;
class Rect;
class RenderTexture;

// Host custom events sent when the application goes to the background and comes back.
extern const char* const EVENT_SUSPEND;
extern const char* const EVENT_RESUME;

// Off-screen frame of displayWidth x displayHeight; the whole scene is drawn into it.
extern std::unique_ptr<RenderTexture> g_frameTex;
extern std::unique_ptr<DepthStencil> g_depthStencil;
extern std::unique_ptr<FrameBuffer> g_frameBuffer;
extern std::unique_ptr<DebugInfo> g_debugInfo;
extern std::unique_ptr<Scene> g_currentScene;
// The pending scene switch, empty when none.
extern SceneFactory g_nextScene;

// Starts every service; the frame size comes from HostScene::_instance (960 x 540 without one).
// False only when the shader set fails to build; the failure screen then shows its log.
bool ApplicationCreate();
// Releases everything in the reverse order. Safe after a failed or without an ApplicationCreate.
void ApplicationDestroy();
// `frames` is the delta in 1/60 s, cut to 5. Ignored before ApplicationCreate succeeded.
void ApplicationUpdate(float frames);
// Copies the frame to the current framebuffer and draws the overlays.
void ApplicationRender();

// The switch happens at the start of the next update: the current scene is deleted first, then
// the factory runs. A later call in the same frame replaces an earlier one.
void ChangeScene(const SceneFactory& factory);

// Zoom about rect origin + rect size x pivot (pivot 0..1 of the rectangle), or about a centre:
// each unit of `amount` zooms out by 5 %, negative values zoom in.
Matrix Scaling(const Rect& rect, float amount, const Point& pivot);
Matrix Scaling(const Point& centre, float amount);

// Base URL of the content server: the setting "server-url", or "test-server-url" in test builds.
std::string GetServerURL();

}  // namespace rinto
