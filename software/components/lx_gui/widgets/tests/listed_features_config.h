/*
 * Turns a fixed list of rows into a page by way of the widget's own build steps: createBuilder()
 * passes the list to a builder, and its build() adds a heading or a feature for one row after
 * another. The public counter and edition let a test watch the build and change the edition
 * afterwards.
 */
#pragma once

// A feature page's configuration for tests: the headings and features given,
// in that order, headings in bold.

#include "lx_gui/widgets/gui_features_widget.h"

#include <memory>
#include <utility>
#include <vector>

class ListedFeaturesConfig : public AbstractGuiFeaturesWidgetConfig
{
public:
    struct Row
    {
        bool heading;
        int id;
    };
    static Row heading(int id) { return {true, id}; }
    static Row feature(int id) { return {false, id}; }

    explicit ListedFeaturesConfig(std::vector<Row> rows) : m_rows(std::move(rows)) {}

    std::unique_ptr<AbstractGuiFeaturesWidgetBuilder> createBuilder() override
    {
        // Without a widget attached there is nothing to build into, and the caller gets a null
        // builder.
        return widget() ? std::make_unique<Builder>(widget(), m_rows) : nullptr;
    }
    void afterBuild() override { ++afterBuildCalls; }
    int edition() const override { return editionIndex; }

    int afterBuildCalls = 0;
    int editionIndex = 0;

private:
    class Builder : public AbstractGuiFeaturesWidgetBuilder
    {
    public:
        Builder(GuiFeaturesWidget *widget, const std::vector<Row> &rows)
            : AbstractGuiFeaturesWidgetBuilder(widget), m_rows(rows)
        {}
        void build() override
        {
            for (const Row &row : m_rows) {
                if (row.heading)
                    addHeading(row.id);
                else
                    addFeature(row.id);
            }
        }
        QFont headingFont() override
        {
            QFont font;
            font.setBold(true);
            return font;
        }

    private:
        // Refers to the configuration's own list, so a builder must not outlive the configuration
        // that made it.
        const std::vector<Row> &m_rows;
    };

    std::vector<Row> m_rows;
};
