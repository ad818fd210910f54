#pragma once
// The About tab: the bundle's "about.html" in a web page screen.

#include "WebController.h"

class UIAboutView : public WebController {
    OBJECT_CLASS(UIAboutView, WebController)
public:
    static constexpr const char* kAboutPage = "/Applications/VelqoDialer.app/about.html";

    UIAboutView* init() override;
};
