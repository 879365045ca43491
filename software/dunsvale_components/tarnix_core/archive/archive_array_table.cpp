#include "tarnix_core/archive/archive_array_table.h"

#include "tarnix_core/archive/project_names.h"

namespace {

constexpr uint32_t Stored = 0x80000000u;
constexpr uint32_t Transient = 0xBFFFFFFFu;

} // namespace

const Archive::ArrayDefinition ArchiveArrayTable[95] = {
    {0, Stored, QStringLiteral("misc"), 20},
    {1, Stored, QStringLiteral("function"), 64},
    {34, Stored, QStringLiteral("fixture_model"), 2000},
    {2, Stored, QStringLiteral("fixture"), 2000},
    {3, Stored, QStringLiteral("fixture_element"), 2000},
    {4, Stored, QStringLiteral("fixture_instance"), 4000},
    {5, Stored, QStringLiteral("group"), 64},
    {6, Stored, QStringLiteral("static_scene"), 150},
    {7, Stored, QStringLiteral("media_clip"), 256},
    {8, Stored, QStringLiteral("pixel_matrix"), 256},
    {9, Stored, QStringLiteral("frame_array"), 1000},
    {10, Stored, QStringLiteral("custom_preset"), 256},
    {11, Stored, QStringLiteral("dynamic_text_font"), 128},
    {12, Stored, QStringLiteral("dali_interface"), 1},
    {13, Stored, QStringLiteral("dali_scene"), 16},
    {14, Stored, QStringLiteral("timeline"), 150},
    {15, Transient, QStringLiteral("cuelist"), 150},
    {16, Stored, QStringLiteral("trigger"), 1024},
    {17, Stored, QStringLiteral("condition"), 4096},
    {18, Stored, QStringLiteral("action"), 4096},
    {19, Stored, QStringLiteral("controller"), 40},
    {20, Stored, QStringLiteral("remote_device"), 1024},
    {21, Stored, QStringLiteral("kinet_power_supply"), 64},
    {23, Stored, QStringLiteral("layout"), 30},
    {24, Stored, QStringLiteral("interface_page"), 10240},
    {28, Stored, QStringLiteral("object_folder"), 256},
    {29, Stored, QStringLiteral("trigger_script"), 256},
    {30, Stored, QStringLiteral("universe"), 64},
    {31, Stored, QStringLiteral("dimmercurve"), 32},
    {32, Stored, QStringLiteral("crossfadepath"), 16},
    {33, Stored, QStringLiteral("fxtable"), 32},
    {36, Stored, QStringLiteral("composition"), 100},
    {43, Stored, QStringLiteral("adjustment"), 100},
    {38, Stored, QStringLiteral("pixture_container"), 30},
    {40, Stored, QStringLiteral("io_module"), 256},
    {41, Stored, QStringLiteral("io_module_instance"), 32768},
    {42, Stored, QStringLiteral("project_replication"), 100},
    {44, Stored, QStringLiteral("pixture_group"), 1000},
    {45, Stored, QStringLiteral("space"), 30},
    {48, Stored, QStringLiteral("scene"), 150},
    {49, Stored, QStringLiteral("fixture_sampler"), 300},
    {50, Stored, QStringLiteral("station"), 100},
    {51, Stored, QStringLiteral("background_element"), 300},
    {22, Stored, QStringLiteral("interface_configuration"), 40},
    {25, Stored, QStringLiteral("interface_page_switcher"), 10240},
    {26, Stored, QStringLiteral("interface_control"), 163840},
    {27, Stored, QStringLiteral("interface_theme"), 40},
    {39, Stored, QStringLiteral("interface_font"), 160},
    {35, Stored, QStringLiteral("user_interface_state"), 15},
    {37, Transient, QStringLiteral("usage_tracker"), 35},
    {46, Stored, QStringLiteral("project_condition"), 20},
    {47, Stored, QStringLiteral("project_value"), 200},
    {52, Stored, QStringLiteral("schedule"), 1000},
    {53, Stored, QStringLiteral("integration_bindings"), 1000},
    // One cue-list copy per controller, at 100 + the controller's ObjectId.
    {100, Transient, QStringLiteral("cuelist0"), 150},
    {101, Transient, QStringLiteral("cuelist1"), 150},
    {102, Transient, QStringLiteral("cuelist2"), 150},
    {103, Transient, QStringLiteral("cuelist3"), 150},
    {104, Transient, QStringLiteral("cuelist4"), 150},
    {105, Transient, QStringLiteral("cuelist5"), 150},
    {106, Transient, QStringLiteral("cuelist6"), 150},
    {107, Transient, QStringLiteral("cuelist7"), 150},
    {108, Transient, QStringLiteral("cuelist8"), 150},
    {109, Transient, QStringLiteral("cuelist9"), 150},
    {110, Transient, QStringLiteral("cuelist10"), 150},
    {111, Transient, QStringLiteral("cuelist11"), 150},
    {112, Transient, QStringLiteral("cuelist12"), 150},
    {113, Transient, QStringLiteral("cuelist13"), 150},
    {114, Transient, QStringLiteral("cuelist14"), 150},
    {115, Transient, QStringLiteral("cuelist15"), 150},
    {116, Transient, QStringLiteral("cuelist16"), 150},
    {117, Transient, QStringLiteral("cuelist17"), 150},
    {118, Transient, QStringLiteral("cuelist18"), 150},
    {119, Transient, QStringLiteral("cuelist19"), 150},
    {120, Transient, QStringLiteral("cuelist20"), 150},
    {121, Transient, QStringLiteral("cuelist21"), 150},
    {122, Transient, QStringLiteral("cuelist22"), 150},
    {123, Transient, QStringLiteral("cuelist23"), 150},
    {124, Transient, QStringLiteral("cuelist24"), 150},
    {125, Transient, QStringLiteral("cuelist25"), 150},
    {126, Transient, QStringLiteral("cuelist26"), 150},
    {127, Transient, QStringLiteral("cuelist27"), 150},
    {128, Transient, QStringLiteral("cuelist28"), 150},
    {129, Transient, QStringLiteral("cuelist29"), 150},
    {130, Transient, QStringLiteral("cuelist30"), 150},
    {131, Transient, QStringLiteral("cuelist31"), 150},
    {132, Transient, QStringLiteral("cuelist32"), 150},
    {133, Transient, QStringLiteral("cuelist33"), 150},
    {134, Transient, QStringLiteral("cuelist34"), 150},
    {135, Transient, QStringLiteral("cuelist35"), 150},
    {136, Transient, QStringLiteral("cuelist36"), 150},
    {137, Transient, QStringLiteral("cuelist37"), 150},
    {138, Transient, QStringLiteral("cuelist38"), 150},
    {139, Transient, QStringLiteral("cuelist39"), 150},
    {Archive::ArrayDefinition::EndOfTable, 0, QString(), 0},
};

const std::pair<Archive::ArrayId, uint32_t> SelectableArrays[10] = {
    {19, 40}, {2, 2000}, {3, 2000}, {4, 4000}, {7, 256}, {20, 1024}, {48, 150}, {45, 30}, {50, 100}, {30, 64},
};

const Archive::ArrayDefinition YixArchiveArrayTable[7] = {
    {1, Stored, QStringLiteral("project"), 200},
    {8, Stored, QStringLiteral("panorama_content"), 5000},
    {3, Stored, QStringLiteral("media_clip"), 200},
    {5, Stored, QStringLiteral("playlist"), 200},
    {6, Stored, QStringLiteral("schedule"), 1000},
    {9, Stored, QStringLiteral("media_resources"), 20000},
    {Archive::ArrayDefinition::EndOfTable, 0, QString(), 0},
};

const Archive::DatabaseSettings &projectDatabaseSettings()
{
    static const Archive::DatabaseSettings settings = [] {
        Archive::DatabaseSettings s;
        s.name = QStringLiteral("Vastel");
        s.singleFile = false;
        s.binary = true;
        s.binarySuffix = QStringLiteral("wrel");
        s.textSuffix = QStringLiteral("wrelt");
        s.infoFileName = ProjectMarkerName;
        s.version = CurrentStreamVersion;
        s.autoSaveQuiet = Archive::DatabaseSettings::AutoSaveOff;
        s.autoSaveMaximum = Archive::DatabaseSettings::AutoSaveOff;
        return s;
    }();
    return settings;
}
