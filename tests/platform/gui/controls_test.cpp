#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <QFile>
#include <QFileDialog>
#include <QPdfWriter>
#include <QSignalSpy>

#include "platform/gui/gauge.h"
#include "platform/gui/graph_panel.h"
#include "platform/gui/page_printer.h"
#include "platform/gui/row_grid.h"
#include "platform/gui/single_instance.h"
#include "tests/support/gui/fixture.h"

namespace quorvane::gui {
namespace {

using namespace test;
using testing::ElementsAre;
using ControlsTest = GuiTest;

TEST_F(ControlsTest, GridReportsChosenCellsAndItsEdges) {
    CellGrid grid({{"Source", 14}, {"Action", 14}});
    grid.AppendRow({"LAN", "Pass"});
    grid.AppendRow();
    grid.SetGridCellIcon(0, 1, "pass");
    Show(grid);
    QSignalSpy chosen(&grid, &CRowGridCtrl::CellChosen);
    QSignalSpy edges(&grid, &CRowGridCtrl::EdgeReached);

    ClickCell(grid, 0, 1);
    Screenshot(grid, "grid");
    for (const Qt::Key key : {Qt::Key_Down, Qt::Key_Return, Qt::Key_Down}) Press(grid, key);
    EXPECT_THAT(chosen, ElementsAre(QVariantList{0, 1}, QVariantList{1, 1}));
    EXPECT_THAT(edges, ElementsAre(QVariantList{QVariant::fromValue(Qt::BottomEdge)}));

    grid.SetGridCellIcon(0, 1, "");
    EXPECT_FALSE(grid.model()->index(0, 1).data(Qt::DecorationRole).isValid());
}

TEST_F(ControlsTest, GaugeFillsAlongItsLongerSide) {
    CGauge gauge(4, 1, Qt::white, Qt::blue);
    const auto filled = [&](QSize size, QPoint point) {
        gauge.setFixedSize(size);
        return gauge.grab().toImage().pixelColor(point) == Qt::blue;
    };
    EXPECT_TRUE(filled({100, 20}, {24, 19}));
    EXPECT_FALSE(filled({100, 20}, {25, 0}));
    EXPECT_TRUE(filled({20, 100}, {19, 24}));
    EXPECT_FALSE(filled({20, 100}, {0, 25}));
    gauge.SetProgress(0, 5);
    EXPECT_TRUE(filled({100, 20}, {99, 0}));
}

TEST_F(ControlsTest, GraphKeepsTheNewestPointsAtTheLeft) {
    EXPECT_EQ(CGraphPanel(8, 3).Curves().size(), 5);

    CGraphPanel graph(2, 3);
    graph.resize(200, 100);
    for (const uint32_t value : {9, 0, 0, 70'000, 70'000}) graph.AddPoints(std::array{value, value / 4});
    EXPECT_THAT(graph.Curves()[0], ElementsAre(70'000, 70'000, 0, 0));
    Screenshot(graph, "graph");
    const QImage drawn = graph.grab().toImage();
    EXPECT_EQ(drawn.pixelColor(40, 30), Qt::cyan);
    EXPECT_EQ(drawn.pixelColor(40, 85), Qt::green);
    EXPECT_EQ(drawn.pixelColor(160, 89), Qt::black);

    graph.ClearPoints();
    EXPECT_EQ(graph.grab().toImage().pixelColor(40, 85), Qt::black);
}

TEST_F(ControlsTest, EveryPrintedPageHasItsHeaderAndNoRowIsLost) {
    constexpr int kRows = 70;
    const PdfPrinter paper;
    const auto device = ChoosePrinter(nullptr);
    PagePrinter printer(*device, [](PagePrinter& page) {
        page.Title("Report", QString("Page %1").arg(page.PageNumber()));
        page.SkipLines(1);
        page.HeadingRow();
    });
    printer.SetColumns({{"Number", 1, Qt::AlignHCenter}, {"Text", 4}}, true);
    for (int row = 0; row < kRows; ++row) printer.Row({QString::number(row), "entry"});
    printer.Row({"long", QString("wrapped ").repeated(40)});
    printer.Line({{"Agent: "}, {"gw ", true}, {QString("wrapped ").repeated(40)}});
    ASSERT_TRUE(printer.Finish());

    const QStringList pages = paper.Pages();
    ASSERT_EQ(pages.size(), 2);
    EXPECT_TRUE(pages[1].contains("Page 2") && pages[1].contains("Number"));
    EXPECT_EQ(pages.join("").count("entry"), kRows);
    EXPECT_EQ(pages[1].count("wrapped"), 80);

    QPdfWriter nowhere("/nonexistent/report.pdf");
    EXPECT_FALSE(PagePrinter(nowhere).Finish());
}

// A print server that takes the connection and never answers: the program goes on, and the printout can go to a file,
// which a stopped printout removes.
TEST_F(ControlsTest, APrintServerThatDoesNotAnswerLeavesAFileToPrintTo) {
    const int server = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{.sin_family = AF_INET, .sin_port = 0, .sin_addr = {htonl(INADDR_LOOPBACK)}, .sin_zero = {}};
    socklen_t size = sizeof address;
    ASSERT_EQ(bind(server, reinterpret_cast<sockaddr*>(&address), size), 0);
    ASSERT_EQ(listen(server, 64), 0);
    ASSERT_EQ(getsockname(server, reinterpret_cast<sockaddr*>(&address), &size), 0);
    qputenv("CUPS_SERVER", QByteArray("127.0.0.1:") + QByteArray::number(ntohs(address.sin_port)));

    const ScratchDir dir;
    const auto print_to_file = [&](const QString& file) {
        std::unique_ptr<QPagedPaintDevice> device;
        DriveDialog([&] { device = ChoosePrinter(nullptr); },
                    [&](QDialog& dialog) {
                        auto* chooser = qobject_cast<QFileDialog*>(&dialog);
                        ASSERT_NE(chooser, nullptr) << dialog.windowTitle().toStdString();
                        chooser->selectFile(file);
                        dialog.accept();
                    });
        EXPECT_THAT(messages_.Take(), ElementsAre(testing::HasSubstr("The print server does not answer.")));
        return device;
    };
    {
        const QString file = (dir / "report.pdf").c_str();
        const auto device = print_to_file(file);
        ASSERT_NE(device, nullptr);
        PagePrinter printer(*device);
        printer.Line("printed");
        ASSERT_TRUE(printer.Finish());
        EXPECT_TRUE(QFile::exists(file));
    }
    {
        const QString file = (dir / "stopped.pdf").c_str();
        const auto device = print_to_file(file);  // the server is not asked again while it still owes its answer
        ASSERT_NE(device, nullptr);
        PagePrinter printer(*device);
        printer.Line("stopped");
        printer.Cancel();
        EXPECT_FALSE(QFile::exists(file));
    }
    // The server stays silent to the end: the question that is still out never returns.
}

TEST_F(ControlsTest, ASecondInstanceOnlyRaisesTheFirst) {
    const ScratchDir dir;
    const auto deep = dir / std::string(150, 'd');  // too long for a socket's address
    std::filesystem::create_directory(deep);
    auto first = std::make_unique<SingleInstance>(deep / "program.lock");
    SingleInstance second(deep / "program.lock");
    EXPECT_FALSE(second.RaiseRunningCopy());

    ASSERT_TRUE(first->Claim());
    QSignalSpy raised(first.get(), &SingleInstance::RaiseRequested);
    EXPECT_FALSE(second.Claim());
    EXPECT_TRUE(WaitFor([&] { return !raised.isEmpty(); }));

    first.reset();
    EXPECT_TRUE(second.Claim());
}

}  // namespace
}  // namespace quorvane::gui
