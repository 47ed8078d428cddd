#include "console/strategy/ui/comment_dialog.h"

#include "platform/gui/dialog.h"
#include "platform/gui/fields.h"

namespace quorvane::console {
namespace {

class CRuleCommentDlg : public gui::Dialog {
public:
    CRuleCommentDlg(std::string_view comment, size_t max_bytes, QWidget* parent)
        : Dialog("Comments", {}, parent), text_(new gui::NotesField(static_cast<int>(max_bytes), comment)) {
        text_->moveCursor(QTextCursor::End);
        Body().addWidget(text_);
    }

    std::string Text() const { return text_->Value(); }

private:
    gui::NotesField* text_;
};

}  // namespace

std::optional<std::string> EditComment(std::string_view comment, size_t max_bytes, QWidget* parent) {
    CRuleCommentDlg dialog(comment, max_bytes, parent);
    return dialog.Run() ? std::optional(dialog.Text()) : std::nullopt;
}

}  // namespace quorvane::console
