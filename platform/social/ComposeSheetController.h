#pragma once
// What the system's compose sheets share: a sheet presented modally that
// shows what it was given (a text, images, links) and is finished once by
// the person's Cancel or Post.
//
// Nothing is sent from this machine: the sheet records what it was given
// and what the person answered. Its screen is a navigation title, Cancel
// (left) and the post button (right), and one row per item, so the front
// ends read and answer it like any modal controller. Main thread only.

#include <string>
#include <vector>

#include "runtime/Ref.h"
#include "uikit/UIImage.h"
#include "uikit/UITableViewController.h"

class ComposeSheetController : public UITableViewController {
    OBJECT_CLASS(ComposeSheetController, UITableViewController)
public:
    // The sheet's title and the title of its post button.
    ComposeSheetController* initWithTitle(const std::string& title, const std::string& postTitle);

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

    long numberOfRowsInSection(UITableView*, long) override;
    Ref<UITableViewCell> cellForRowAtIndexPath(UITableView* table, NSIndexPath* indexPath) override;

protected:
    // The answer, once; the subclass tells its handler or delegate.
    virtual void didFinish(bool posted) = 0;

private:
    bool finish(bool posted);
    std::vector<std::string> rows() const;

    std::string text;
    std::vector<Ref<UIImage>> imageList;
    std::vector<std::string> urlList;
    bool finished = false;
};
