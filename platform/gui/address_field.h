#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include <QLineEdit>

namespace quorvane::gui {

// An IPv4 address or mask (host order) in four octet boxes. A full stop moves on to the next box, so an address can
// be typed or pasted as it is written.
class AddressField : public QWidget {
    Q_OBJECT

public:
    enum class Radix { Decimal = 10, Hexadecimal = 16 };

    explicit AddressField(std::optional<uint32_t> address = {});

    void SetAddress(uint32_t address);
    void Clear();
    // The octets that are filled in, joined by full stops.
    QString Text() const;

    // Lenient, as the sockets library is: 10, nothing, nothing, 5 is 10.0.0.5, and a leading zero means octal.
    std::optional<uint32_t> Address() const;
    // Strict: each octet is a number up to 255 in the field's radix, without a leading zero.
    std::optional<uint32_t> Mask() const;

    // Rewrites the octets that are valid in the old radix.
    void SetRadix(Radix radix);

signals:
    void Edited();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    static constexpr size_t kOctets = 4;

    std::optional<uint32_t> Octet(const QLineEdit& box) const;
    bool HandleKey(size_t index, const QKeyEvent& key);
    bool PasteWholeAddress();

    std::array<QLineEdit*, kOctets> octets_{};
    Radix radix_ = Radix::Decimal;
};

}  // namespace quorvane::gui
