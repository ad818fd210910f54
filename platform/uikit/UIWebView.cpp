#include "uikit/UIWebView.h"

#include <libxml/HTMLparser.h>

#include <cctype>

#include "foundation/NSFileManager.h"
#include "foundation/RunLoop.h"
#include "foundation/URLEncoding.h"
#include "uikit/CGContext.h"
#include "uikit/UIColor.h"
#include "uikit/UIFont.h"
#include "uikit/UIStringDrawing.h"

namespace {

constexpr const char* kFileScheme = "file://";

bool isBlock(const char* name) {
    static const char* const blocks[] = {"p", "div", "br", "h1", "h2", "h3", "h4", "h5", "h6", "li", "ul", "ol",
                                         "tr", "table", "section", "header", "footer", "article", "blockquote",
                                         "pre", "hr", "dt", "dd", "dl", "address", "center"};
    for (const char* b : blocks) {
        if (std::string(name) == b)
            return true;
    }
    return false;
}

// Appends text with runs of blanks made one and no blank at a line start.
void appendWords(std::string& out, const std::string& piece) {
    for (unsigned char c : piece) {
        if (std::isspace(c)) {
            if (!out.empty() && out.back() != ' ' && out.back() != '\n')
                out += ' ';
        } else {
            out += static_cast<char>(c);
        }
    }
}

void endLine(std::string& out) {
    while (!out.empty() && out.back() == ' ')
        out.pop_back();
    if (!out.empty() && out.back() != '\n')
        out += '\n';
}

void collectText(xmlNode* node, std::string& out) {
    for (xmlNode* n = node; n; n = n->next) {
        if (n->type == XML_TEXT_NODE || n->type == XML_CDATA_SECTION_NODE) {
            if (n->content)
                appendWords(out, reinterpret_cast<const char*>(n->content));
        } else if (n->type == XML_ELEMENT_NODE) {
            const char* name = reinterpret_cast<const char*>(n->name);
            if (std::string(name) == "script" || std::string(name) == "style" || std::string(name) == "head" ||
                std::string(name) == "title")
                continue;
            const bool block = isBlock(name);
            if (block)
                endLine(out);
            collectText(n->children, out);
            if (block)
                endLine(out);
        }
    }
}

xmlNode* findElement(xmlNode* node, const char* name) {
    for (xmlNode* n = node; n; n = n->next) {
        if (n->type == XML_ELEMENT_NODE && std::string(reinterpret_cast<const char*>(n->name)) == name)
            return n;
        if (xmlNode* found = findElement(n->children, name))
            return found;
    }
    return nullptr;
}

}  // namespace

void UIWebView::readHTML(const std::string& html, std::string& pageTitle, std::string& pageText) {
    pageTitle.clear();
    pageText.clear();
    if (html.empty())
        return;
    htmlDocPtr doc = htmlReadMemory(html.data(), static_cast<int>(html.size()), nullptr, "UTF-8",
                                    HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING | HTML_PARSE_NONET | HTML_PARSE_RECOVER);
    if (!doc)
        return;
    xmlNode* root = xmlDocGetRootElement(doc);
    if (xmlNode* titleNode = findElement(root, "title")) {
        std::string raw;
        collectText(titleNode->children, raw);
        appendWords(pageTitle, raw);
        endLine(pageTitle);
        if (!pageTitle.empty() && pageTitle.back() == '\n')
            pageTitle.pop_back();
    }
    collectText(root, pageText);
    endLine(pageText);
    if (!pageText.empty() && pageText.back() == '\n')
        pageText.pop_back();
    xmlFreeDoc(doc);
}

void UIWebView::loadRequest(const std::string& requestedURL) {
    url = requestedURL;
    title.clear();
    text.clear();
    loading = true;
    const unsigned generation = ++loads;
    Ref<UIWebView> self(this);
    RunLoop::main().post([self, generation] {
        if (self->loads != generation)
            return;
        if (UIWebViewDelegate* d = self->delegate())
            d->webViewDidStartLoad(self.get());
        RunLoop::main().post([self, generation] { self->finishLoad(generation); });
    });
}

void UIWebView::finishLoad(unsigned generation) {
    if (loads != generation)
        return;
    loading = false;
    std::string error;
    if (url.rfind(kFileScheme, 0) != 0) {
        error = "The Internet connection appears to be offline.";
    } else if (std::optional<std::string> bytes = NSFileManager::contentsAtPath(URLEncoding::decodeComponent(url.substr(7)))) {
        readHTML(*bytes, title, text);
    } else {
        error = "The requested URL was not found on this server.";
    }
    setNeedsDisplay();
    UIWebViewDelegate* d = delegate();
    if (!d)
        return;
    if (error.empty())
        d->webViewDidFinishLoad(this);
    else
        d->didFailLoadWithError(this, error);
}

void UIWebView::drawRect(CGRect) {
    CGContextRef context = UIGraphicsGetCurrentContext();
    CGRect box = bounds();
    CGContextSetFillColorWithColor(context, UIColor::whiteColor().get());
    CGContextFillRect(context, box);
    UIColorSetFill(UIColor::blackColor().get());
    Ref<UIFont> font = UIFont::systemFontOfSize(14);
    drawInRect(text, CGRectMake(10, 10, box.size.width - 20, box.size.height - 20), *font);
}
