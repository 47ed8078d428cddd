#include <cstdio>

#include <QCoreApplication>
#include <QGenericPlugin>
#include <QTimer>
#include <gtest/gtest.h>

#include "tests/e2e/road/newcomer.h"

class NewcomerPlugin : public QGenericPlugin {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QGenericPluginFactoryInterface_iid FILE "newcomer.json")

    QObject* create(const QString&, const QString&) override {
        auto* start = new QObject;
        QTimer::singleShot(0, start, &Walk);
        return start;
    }

    static void Walk() {
        try {
            quorvane::test::WalkToFirstAlert();
        } catch (const std::exception& error) {
            ADD_FAILURE() << error.what();
        }
        std::fflush(stdout);
        QCoreApplication::exit(testing::Test::HasFailure() ? 1 : 0);
    }
};

#include "newcomer_plugin.moc"
