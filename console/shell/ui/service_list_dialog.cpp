#include "console/shell/ui/service_list_dialog.h"

#include "console/shell/ui/service_editors.h"

namespace quorvane::console {
namespace {

template <typename Editor>
auto EditWith(ObjectStore& store, ObjectType type, QWidget* parent) {
    return [&store, type, parent](ObjectId id) { return RunObjectEditor<Editor>(CService(store, type), id, parent); };
}

}  // namespace

CServiceListDlg::CServiceListDlg(ObjectStore& store, QWidget* parent, ListButtons buttons)
    : CategoryListDlg(
          store, {ObjectType::AnyService, ObjectType::TcpService, ObjectType::UdpService, ObjectType::ProtocolService},
          "Service list", "Add service", "objects.md#service-list", parent, buttons) {
    AddCategory({"&TCP", "TC&P", "service", true, OfType(ObjectType::TcpService),
                 EditWith<ServiceEditor>(store, ObjectType::TcpService, this)});
    AddCategory({"&UDP", "U&DP", "service", true, OfType(ObjectType::UdpService),
                 EditWith<ServiceEditor>(store, ObjectType::UdpService, this)});
    AddCategory({"&Others", "Other&s", "service", true, OfType(ObjectType::ProtocolService),
                 EditWith<ProtocolEditor>(store, ObjectType::ProtocolService, this)});
    DeleteButton()->setText("De&lete");
    FindOrCreateAnyService(store);
    FillList();
}

}  // namespace quorvane::console
