/*
 * Passes Create on to CreateMovie, so callers need only the class.
 */
#include "sound/Movie.h"

namespace rinto {

std::unique_ptr<Movie> Movie::Create(const std::string& path) {
    return CreateMovie(path);
}

}  // namespace rinto
