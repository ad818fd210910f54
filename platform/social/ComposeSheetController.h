#pragma once
// What the system's compose sheets share: a sheet presented modally that
// shows what it was given (a text, images, links) and is finished once by
// the person's Cancel or Post (the title of the action: initWithTitle).
//
// Nothing is sent from this machine: the sheet records what it was given
// and what the person answered. Its screen is a navigation title, Cancel
// (left) and the post button (right), and one row per item, so the front
// ends read and answer it like any modal controller. Main thread only.

#include <string>
#include <vector>

#include "runtime/Ref.h"
#include "uikit/UIImage.h"
#include "uikit/ModalListController.h"

class ComposeSheetController : public ModalListController {
    OBJECT_CLASS(ComposeSheetController, ModalListController)
public:
    bool setInitialText(const std::string& text);
    bool addImage(Ref<UIImage> image);
    bool addURL(const std::string& url);

    const std::string& initialText() const { return text; }
    const std::vector<Ref<UIImage>>& images() const { return imageList; }
    const std::vector<std::string>& urls() const { return urlList; }

    // The person's answer; false when the sheet was answered already.
    bool post();
    bool cancel();
    bool isFinished() const { return finished; }

    void cancelPressed() override { (void)cancel(); }
    void actionPressed() override { (void)post(); }
    std::vector<std::string> rows() const override;

protected:
    // The answer, once; the subclass tells its handler or delegate.
    virtual void didFinish(bool posted) = 0;

private:
    bool finish(bool posted);

    std::string text;
    std::vector<Ref<UIImage>> imageList;
    std::vector<std::string> urlList;
    bool finished = false;
};
