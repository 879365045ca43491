#pragma once

// The texts, tables and images the plan's live feedback draws with beside
// each fixture model's own pictures. They start empty; the members are
// declared so that they go in the order images, names, tables, texts.

#include <QImage>
#include <QString>

#include <array>
#include <map>
#include <set>

class PlanFeedbackResources
{
public:
    std::array<QString, 3> texts;
    std::array<std::map<QString, QString>, 2> tables;
    std::set<QString> names;
    std::array<QImage, 4> images;
};
