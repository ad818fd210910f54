/*
 * Loads a local HTML file, reduces it to a title and lines of plain text, and draws those lines
 * with headings in bold. A request runs in two steps on the main run loop, the start message and
 * then the read, each checked against a load counter so that a newer request silences an older
 * one. Parsing fills the text and a parallel list with one heading level per line, which drawing
 * reads by line number. The two must therefore change together.
 */
#include "uikit/UIWebView.h"

#include <libxml/HTMLparser.h>

#include <cctype>
#include <vector>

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
        // The match is exact and in lower case, which is how libxml2's HTML parser reports the
        // names of known elements.
        if (std::string(name) == b)
            return true;
    }
    return false;
}

// Appends text with runs of blanks made one and no blank at a line start.
void appendWords(std::string& out, const std::string& piece) {
    // The last character of out decides about blanks, so runs are joined across calls too: "a "
    // followed by " b" gives "a b". Line breaks in the source count as blanks. The bytes are
    // unsigned because isspace is undefined for negative values, which UTF-8 bytes could give.
    for (unsigned char c : piece) {
        if (std::isspace(c)) {
            if (!out.empty() && out.back() != ' ' && out.back() != '\n')
                out += ' ';
        } else {
            out += static_cast<char>(c);
        }
    }
}

// Adds at most one line break and none to empty text, so nested or empty blocks leave no blank
// lines.
void endLine(std::string& out) {
    while (!out.empty() && out.back() == ' ')
        out.pop_back();
    if (!out.empty() && out.back() != '\n')
        out += '\n';
}

// A heading's stretch of the page text and its level (1 for h1).
struct HeadingSpan {
    // Byte offsets into the page text, with end exclusive; the span takes in the line break that
    // closes the heading.
    std::size_t start, end;
    int level;
};

int headingLevel(const char* name) {
    // The tests run left to right and stop at the terminator, so a short name is not read past its
    // end. "h2" gives 2, while "hr" and "h7" give 0.
    return (name[0] == 'h' || name[0] == 'H') && name[1] >= '1' && name[1] <= '6' && name[2] == '\0' ? name[1] - '0' : 0;
}

// Walks the siblings in a loop and the children by recursion, so text comes out in document order.
void collectText(xmlNode* node, std::string& out, std::vector<HeadingSpan>* headings = nullptr) {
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
            // Taken after the line before has been ended, so that a heading's span begins exactly
            // at the start of its own line.
            const std::size_t start = out.size();
            collectText(n->children, out, headings);
            if (block)
                endLine(out);
            if (const int level = headingLevel(name); level > 0 && headings)
                headings->push_back({start, out.size(), level});
        }
    }
}

// Depth first, so the first match in document order is found; a null node gives null.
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
    std::vector<int> levels;
    readHTML(html, pageTitle, pageText, levels);
}

void UIWebView::readHTML(const std::string& html, std::string& pageTitle, std::string& pageText,
                         std::vector<int>& lineLevels) {
    pageTitle.clear();
    pageText.clear();
    lineLevels.clear();
    if (html.empty())
        return;
    // The bytes are read as UTF-8, broken markup is repaired where possible, and the parser may
    // not use the network.
    htmlDocPtr doc = htmlReadMemory(html.data(), static_cast<int>(html.size()), nullptr, "UTF-8",
                                    HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING | HTML_PARSE_NONET | HTML_PARSE_RECOVER);
    if (!doc)
        return;
    xmlNode* root = xmlDocGetRootElement(doc);
    if (xmlNode* titleNode = findElement(root, "title")) {
        std::string raw;
        // Starts from the children, because collectText skips a title element itself.
        collectText(titleNode->children, raw);
        appendWords(pageTitle, raw);
        endLine(pageTitle);
        if (!pageTitle.empty() && pageTitle.back() == '\n')
            pageTitle.pop_back();
    }
    std::vector<HeadingSpan> headings;
    collectText(root, pageText, &headings);
    endLine(pageText);
    if (!pageText.empty() && pageText.back() == '\n')
        pageText.pop_back();
    // The text has been copied and the spans are offsets, so nothing points into the document any
    // more.
    xmlFreeDoc(doc);
    // Each line is a heading's when it starts within one (the innermost).
    for (std::size_t at = 0; !pageText.empty() && at <= pageText.size();) {
        // For an h1 "Hi" followed by "Text", the page text is "Hi\nText" and the heading span is 0
        // to 3. The line at 0 gets level 1 and the line at 3 gets level 0.
        int level = 0;
        // Inner headings are listed before the ones around them.
        for (const HeadingSpan& h : headings)
            if (at >= h.start && at < h.end) {
                level = h.level;
                break;
            }
        lineLevels.push_back(level);
        const std::size_t end = pageText.find('\n', at);
        if (end == std::string::npos)
            break;
        at = end + 1;
    }
}

void UIWebView::loadRequest(const std::string& requestedURL) {
    url = requestedURL;
    title.clear();
    text.clear();
    lineLevels.clear();
    loading = true;
    // Each request takes a new number, and both posted steps stop when theirs is no longer the
    // current one. The captured reference keeps the view alive until they have run.
    const unsigned generation = ++loads;
    Ref<UIWebView> self(this);
    RunLoop::main().post([self, generation] {
        if (self->loads != generation)
            return;
        if (UIWebViewDelegate* d = self->delegate())
            d->webViewDidStartLoad(self.get());
        // Posted rather than called, so a delegate that starts another load from its start message
        // makes this one lapse.
        RunLoop::main().post([self, generation] { self->finishLoad(generation); });
    });
}

void UIWebView::finishLoad(unsigned generation) {
    if (loads != generation)
        return;
    // Cleared before the delegate hears of the end, whether the load worked or failed.
    loading = false;
    std::string error;
    if (url.rfind(kFileScheme, 0) != 0) {
        error = "The Internet connection appears to be offline.";
    } else if (std::optional<std::string> bytes = NSFileManager::contentsAtPath(URLEncoding::decodeComponent(url.substr(7)))) {
        readHTML(*bytes, title, text, lineLevels);
    } else {
        error = "The requested URL was not found on this server.";
    }
    // After a failure the text is still empty from loadRequest, so the view is drawn as a blank
    // page.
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
    // Line by line, from the top, each in its font, as many whole lines as fit.
    const CGFloat width = box.size.width - 2 * kMargin;
    const CGFloat bottom = box.size.height - kMargin;
    CGFloat y = kMargin;
    std::size_t at = 0;
    for (std::size_t line = 0; at <= text.size() && y < bottom; ++line) {
        std::size_t end = text.find('\n', at);
        if (end == std::string::npos)
            end = text.size();
        const Ref<UIFont> font = fontForLevel(line < lineLevels.size() ? lineLevels[line] : 0);
        // Stops before a line whose first row would not fit in what is left above the bottom
        // margin.
        if (bottom - y < font->lineHeight())
            break;
        const CGSize drawn = drawInRect(text.substr(at, end - at), CGRectMake(kMargin, y, width, bottom - y), *font);
        // Moves on by the height actually drawn, since one line of text may wrap over several
        // rows.
        y += drawn.height;
        // After the last line this is one past the size of the text, which ends the loop.
        at = end + 1;
    }
}

Ref<UIFont> UIWebView::fontForLevel(int level) {
    switch (level) {
    case 0:
        return UIFont::systemFontOfSize(kBodyFontSize);
    case 1:
        return UIFont::boldSystemFontOfSize(kHeading1FontSize);
    case 2:
        return UIFont::boldSystemFontOfSize(kHeading2FontSize);
    // Levels 3 to 6 are set apart from body text by weight alone.
    default:
        return UIFont::boldSystemFontOfSize(kBodyFontSize);
    }
}
