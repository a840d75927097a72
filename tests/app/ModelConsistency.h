#pragma once

#include "app/findlist/FindListModel.h"

#include <gtest/gtest.h>

#include <QObject>

// Checks the result list model's invariants after every change it announces
// and once more when the test is done with it.
class ConsistencyWatch {
public:
    explicit ConsistencyWatch(const FindListModel &model) : m_model(model)
    {
        const auto check = [&model] { EXPECT_TRUE(model.isConsistent()); };
        // A sorted list takes its new rows to their places right after.
        QObject::connect(&model, &QAbstractItemModel::rowsInserted, &m_context, [&model, check] {
            if (!model.isSorted())
                check();
        });
        QObject::connect(&model, &QAbstractItemModel::layoutChanged, &m_context, check);
        QObject::connect(&model, &QAbstractItemModel::modelReset, &m_context, check);
    }
    ~ConsistencyWatch() { EXPECT_TRUE(m_model.isConsistent()); }
    ConsistencyWatch(const ConsistencyWatch &) = delete;
    ConsistencyWatch &operator=(const ConsistencyWatch &) = delete;

private:
    const FindListModel &m_model;
    QObject m_context;
};
