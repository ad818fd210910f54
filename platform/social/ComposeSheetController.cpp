/*
 * Collects a text, images and links for a sheet and lets it be answered once. Each accepted item
 * is stored and followed by reloadRows, and rows builds the visible lines from the stored items.
 * post and cancel both end in finish, which passes the answer to the subclass through didFinish.
 */
#include "social/ComposeSheetController.h"

bool ComposeSheetController::setInitialText(const std::string& value) {
    text = value;
    reloadRows();
    return true;
}

bool ComposeSheetController::addImage(Ref<UIImage> image) {
    if (!image)
        return false;
    imageList.push_back(std::move(image));
    reloadRows();
    return true;
}

bool ComposeSheetController::addURL(const std::string& url) {
    if (url.empty())
        return false;
    urlList.push_back(url);
    reloadRows();
    return true;
}

bool ComposeSheetController::post() { return finish(true); }

bool ComposeSheetController::cancel() { return finish(false); }

bool ComposeSheetController::finish(bool posted) {
    if (finished)
        return false;
    // Set before didFinish, so a handler that calls post or cancel again gets false instead of a
    // second answer.
    finished = true;
    // The handler usually dismisses the sheet, which may let it go.
    Ref<ComposeSheetController> self(this);
    didFinish(posted);
    return true;
}

std::vector<std::string> ComposeSheetController::rows() const {
    // The text is the first row even when empty.
    std::vector<std::string> out{text};
    for (const Ref<UIImage>& image : imageList) {
        // Fractions are cut off: 320.5 by 200 reads "Image 320x200".
        const CGSize size = image->size();
        out.push_back("Image " + std::to_string(static_cast<int>(size.width)) + "x" +
                      std::to_string(static_cast<int>(size.height)));
    }
    for (const std::string& url : urlList)
        out.push_back(url);
    return out;
}
