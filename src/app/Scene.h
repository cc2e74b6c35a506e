// The one current scene (see ChangeScene). A scene owns a TaskPool and runs it in this order:
// Update calls Prepare, then UI(true) and handles its own input only when that returned true,
// then the pool's Update, then its own animations; Render draws the scene's content, then the
// pool's Render so that tasks draw over it. GL thread only.
//
// Scenes are made by factories whose names begin with Create: each returns a SceneFactory that
// captures its arguments by value and is handed to ChangeScene. Task factories (Create… as
// well) return std::unique_ptr<Task> at once for the caller to add to a pool.
#pragma once

#include <functional>

namespace rinto {

class Scene {
public:
    Scene() = default;
    virtual ~Scene() = default;
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    // `frames` is the elapsed time in 1/60 s, at most 5.
    virtual void Update(float frames) = 0;
    // Draws into the frame texture, which is bound with its viewport when this is called.
    virtual void Render() = 0;
};

// Builds the next scene; called once, after the previous scene has been deleted.
using SceneFactory = std::function<Scene*()>;

}  // namespace rinto
