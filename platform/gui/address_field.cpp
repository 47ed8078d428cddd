#include "platform/gui/address_field.h"

#include <algorithm>
#include <climits>

#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QTimer>

#include "platform/address.h"
#include "platform/gui/form.h"
#include "platform/gui/text.h"

namespace quorvane::gui {
namespace {

constexpr int kDecimalDigits = 3;
constexpr int kHexadecimalDigits = 2;
constexpr int kGap = 2;

}  // namespace

AddressField::AddressField(std::optional<uint32_t> address) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins({});
    row->setSpacing(kGap);
    for (QLineEdit*& box : octets_) {
        if (row->count() != 0) row->addWidget(Label("."));
        box = new QLineEdit;
        box->setMaxLength(kDecimalDigits);
        box->setAlignment(Qt::AlignCenter);
        box->setFixedWidth(fontMetrics().horizontalAdvance("000000"));
        box->installEventFilter(this);
        connect(box, &QLineEdit::textEdited, this, &AddressField::Edited);
        row->addWidget(box);
    }
    row->addStretch();
    setFocusPolicy(Qt::ClickFocus);  // a label's mnemonic passes over a buddy that takes no focus
    setFocusProxy(octets_.front());
    if (address) SetAddress(*address);
}

void AddressField::SetAddress(uint32_t address) {
    for (size_t index = kOctets; index-- > 0; address >>= CHAR_BIT)
        octets_[index]->setText(QString::number(address & UINT8_MAX, static_cast<int>(radix_)));
}

void AddressField::Clear() {
    for (QLineEdit* box : octets_) box->clear();
}

QString AddressField::Text() const {
    QStringList parts;
    for (const QLineEdit* box : octets_) {
        if (!box->text().isEmpty() || box == octets_.back()) parts.append(box->text());
    }
    return parts.join('.');
}

std::optional<uint32_t> AddressField::Address() const {
    if (radix_ != Radix::Decimal) return Mask();
    // Parsing stops at a blank, and would silently drop the octets after it.
    return Text().contains(' ') ? std::nullopt : ParseLenientAddress(ToLatin1(Text()));
}

std::optional<uint32_t> AddressField::Mask() const {
    uint32_t mask = 0;
    for (const QLineEdit* box : octets_) {
        const std::optional<uint32_t> octet = Octet(*box);
        if (!octet) return std::nullopt;
        mask = mask << CHAR_BIT | *octet;
    }
    return mask;
}

void AddressField::SetRadix(Radix radix) {
    for (QLineEdit* box : octets_) {
        const std::optional<uint32_t> octet = Octet(*box);
        box->setMaxLength(radix == Radix::Decimal ? kDecimalDigits : kHexadecimalDigits);
        box->setText(octet ? QString::number(*octet, static_cast<int>(radix)) : QString());
    }
    radix_ = radix;
}

std::optional<uint32_t> AddressField::Octet(const QLineEdit& box) const {
    const int base = static_cast<int>(radix_);
    const uint32_t value = box.text().toUInt(nullptr, base);
    if (value > UINT8_MAX || QString::number(value, base) != box.text().toLower()) return std::nullopt;
    return value;
}

bool AddressField::eventFilter(QObject* watched, QEvent* event) {
    // A click into a box takes its number as Tab does, whole: a digit typed beside a shown 0 would make it octal.
    if (event->type() == QEvent::FocusIn && static_cast<QFocusEvent*>(event)->reason() == Qt::MouseFocusReason)
        QTimer::singleShot(0, static_cast<QLineEdit*>(watched), &QLineEdit::selectAll);
    if (event->type() != QEvent::KeyPress) return false;
    return HandleKey(std::ranges::find(octets_, watched) - octets_.begin(), *static_cast<QKeyEvent*>(event));
}

bool AddressField::HandleKey(size_t index, const QKeyEvent& key) {
    if (key.matches(QKeySequence::Paste)) return PasteWholeAddress();
    if (key.key() == Qt::Key_Period) {
        if (index + 1 < kOctets) {
            octets_[index + 1]->setFocus();
            octets_[index + 1]->selectAll();
        }
        return true;
    }
    if (key.key() == Qt::Key_Backspace && index > 0 && octets_[index]->text().isEmpty()) {
        octets_[index - 1]->setFocus();
        octets_[index - 1]->end(false);
        return true;
    }
    return false;
}

bool AddressField::PasteWholeAddress() {
    const QStringList parts = QGuiApplication::clipboard()->text().trimmed().split('.');
    if (parts.size() != kOctets) return false;
    // A box would cut a longer part short, and so make another address of it.
    if (std::ranges::max(parts, {}, &QString::size).size() > octets_.front()->maxLength()) return true;
    for (size_t index = 0; index < kOctets; ++index) octets_[index]->setText(parts[static_cast<qsizetype>(index)]);
    emit Edited();
    return true;
}

}  // namespace quorvane::gui
