/*
 * Finds a PNG file, decodes it and uploads its pixels to a texture held by a new widget. FromFile
 * runs LoadPicture and then FromImage, and a failure at any step gives null, not a widget without
 * a picture.
 */
#include "host/ImageWidget.h"

#include "host/Files.h"
#include "host/Log.h"
#include "host/PngImage.h"

namespace host {

bool ImageWidget::LoadPicture(const std::string& name, PngImage* image) {
    const std::string path = Files::FullPath(name);
    if (path.empty()) {
        Log("image : %s not found", name.c_str());
        return false;
    }
    return PngImage::Load(path, image);
}

std::unique_ptr<ImageWidget> ImageWidget::FromFile(const std::string& name) {
    PngImage image;
    if (!LoadPicture(name, &image)) return nullptr;
    return FromImage(image);
}

std::unique_ptr<ImageWidget> ImageWidget::FromImage(const PngImage& image) {
    // The constructor is private, so make_unique cannot be used.
    std::unique_ptr<ImageWidget> widget(new ImageWidget());
    if (!widget->texture_.Upload(image.rgba.data(), image.width, image.height)) return nullptr;
    widget->SetSize(static_cast<float>(image.width), static_cast<float>(image.height));
    return widget;
}

}  // namespace host
