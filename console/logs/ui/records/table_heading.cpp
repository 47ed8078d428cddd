#include "console/logs/ui/records/table_heading.h"

#include "platform/gui/form.h"
#include "platform/gui/icons.h"

namespace quorvane::console {

TableHeading::TableHeading(const TableLooks& looks) {
    QFont bold = caption_->font();
    bold.setBold(true);
    caption_->setFont(bold);
    caption_->setObjectName("caption");
    caption_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    setLayout(gui::Row({icon_, caption_}));
    layout()->setContentsMargins({});
    Show(looks);
}

void TableHeading::Show(const TableLooks& looks) {
    icon_->setPixmap(gui::Icon(IconName(looks.icon)).pixmap(gui::kLargeIconSize));
    caption_->setText(looks.caption);
}

}  // namespace quorvane::console
