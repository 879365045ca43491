// Writes the seed corpus of the controller network's fuzz targets: the
// builders' messages, the incoming forms laid out field by field, streams of
// them and discovery replies. seeds <corpus folder>

#include "hardware/controller_network/discovery_protocol.h"
#include "hardware/controller_network/net_message.h"

#include <QDir>
#include <QFile>
#include <QString>

#include <cstdio>
#include <initializer_list>
#include <vector>

using namespace NetMessage;

namespace {

QByteArray incoming(uint16_t type, int length, std::initializer_list<std::pair<int, int>> bytes)
{
    QByteArray m(length, '\0');
    const char head[] = {'\x93', '\x81', '\x7F', '\x5D', 0, 0, char(length >> 8), char(length), char(type >> 8),
                         char(type), 0, 0};
    m.replace(0, 12, QByteArray(head, 12));
    for (const auto &b : bytes)
        m[b.first] = char(b.second);
    return m;
}

bool write(const QString &folder, const QString &name, const QByteArray &bytes)
{
    QDir().mkpath(folder);
    QFile file(folder + QLatin1Char('/') + name);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

QByteArray discoveryReply(const QByteArray &text)
{
    QByteArray d("\x01\x02\x00\x00", 4);
    d += text;
    d += '\0';
    const int length = d.size() + 1;
    d[2] = char(length >> 8);
    d[3] = char(length);
    uint8_t sum = 0;
    for (char c : d)
        sum = uint8_t(sum + uint8_t(c));
    d += char(uint8_t(-sum));
    return d;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <corpus folder>\n", argv[0]);
        return 2;
    }
    const QString corpus = QString::fromLocal8Bit(argv[1]);
    std::vector<std::pair<QString, QByteArray>> messages;
    QByteArray m;
    const LoginDigest digest{};
    buildAuthLogin(m, "admin", digest, false);
    messages.emplace_back("auth_login", m);
    buildAddressConfig(m, 7, "C0FFEE", 1, 0x0A000002, 0xFFFFFF00, 0x0A000001, &digest, "admin");
    messages.emplace_back("address_config", m);
    buildFileBegin(m, 2, 3, "abc", 3);
    messages.emplace_back("file_begin", m);
    buildFileData(m, 2, 3, "def", 3);
    messages.emplace_back("file_data", m);
    buildDaliFrame(m, NodeBus{100, 1}, 0xA1000000u, 0, 0);
    messages.emplace_back("dali_command", m);
    Rdm::UniverseKey universe;
    universe.kind = 4;
    buildRdmDiscovery(m, universe, true);
    messages.emplace_back("rdm_discovery", m);
    buildUserAdd(m, "anna", 7, digest);
    messages.emplace_back("user_database", m);
    buildRemoteSettings(m, 112, RemoteDeviceSettings{1, 80, 20, 5, 30});
    messages.emplace_back("remote_settings", m);

    messages.emplace_back("result", incoming(RESULT, 20, {{15, 35}}));
    messages.emplace_back("authentication", incoming(AUTH, 21, {{16, 4}, {20, 1}}));
    messages.emplace_back("login_result", incoming(AUTH, 17, {{12, 2}, {16, 4}}));
    messages.emplace_back("identity", incoming(IDENTITY, 44, {{13, 7}, {16, 'S'}, {32, 1}, {34, 1}, {37, 24}}));
    messages.emplace_back("config_report",
                          incoming(CONFIG_REPORT, 231 + 2 + 32, {{81, 'N'}, {221, 1}, {226, 1}, {231, 100}, {232, 1},
                                                                 {233, 'a'}, {261, 4}}));
    messages.emplace_back("log", incoming(LOG, 16, {{12, 16}, {13, 'l'}, {14, 'o'}, {15, 'g'}}));
    messages.emplace_back("dali_reply", incoming(DALI_REPLY, 20, {{12, 6}, {13, 0xA1}, {17, 0x42}, {18, 1}}));
    messages.emplace_back("rdm_device", incoming(RDM, 37, {{12, 1}, {14, 4}, {32, 12}, {34, 1}}));
    messages.emplace_back("resource_list", incoming(RESOURCE_LIST, 14 + 32, {{12, 2}, {13, 1}, {14, 0x11}, {30, 0x22}}));
    messages.emplace_back("remote_settings_in", incoming(REMOTE_SETTINGS, 20, {{12, 112}, {14, 80}}));
    messages.emplace_back("cloud_status", incoming(CLOUD_STATUS, 13, {{12, 3}}));
    messages.emplace_back("file_ack", incoming(FILE_ACK, 24, {{22, 4}}));

    bool ok = true;
    QByteArray stream;
    for (const auto &entry : messages) {
        ok = write(corpus + QStringLiteral("/net_message_fuzz"), entry.first, entry.second) && ok;
        stream += entry.second;
    }
    // The first byte chooses the size of the pieces the stream arrives in.
    for (const char piece : {char(0), char(6), char(63)}) {
        QByteArray cut(1, piece);
        cut += QByteArray("junk\x93") + stream + incoming(LOG, 10001, {}).left(40) + messages[0].second;
        ok = write(corpus + QStringLiteral("/stream_assembler_fuzz"), QStringLiteral("stream_%1").arg(int(piece)), cut) &&
             ok;
    }

    // One search's reports, each behind its length byte: a known wash with
    // sub-devices, a device of an unknown maker at no address, the final
    // report, and a report cut short.
    const auto report = [](int manufacturer, int device, int model, int personality, int count, int footprint,
                           int start, int flags) {
        const QByteArray m = incoming(RDM, 37,
                                      {{12, 1}, {14, 1}, {18, 7}, {19, manufacturer >> 8}, {20, manufacturer & 0xFF},
                                       {21, 0}, {22, 2}, {25, device >> 8}, {26, device & 0xFF}, {27, model >> 8},
                                       {28, model & 0xFF}, {29, personality}, {30, count}, {31, footprint >> 8},
                                       {32, footprint & 0xFF}, {33, start >> 8}, {34, start & 0xFF}, {36, flags}});
        return QByteArray(1, char(m.size())) + m;
    };
    const QByteArray search = report(0x4C55, 0x21, 0x0101, 2, 3, 12, 1, 0x0B) +
                              report(0x7FF0, 0x22, 0x0102, 1, 1, 513, 0xFFFF, 0) +
                              report(0xFFFF, 0xFFFF, 0, 0, 0, 0, 0, 0);
    ok = write(corpus + QStringLiteral("/rdm_device_reports_fuzz"), QStringLiteral("search"), search) && ok;
    ok = write(corpus + QStringLiteral("/rdm_device_reports_fuzz"), QStringLiteral("cut_short"),
               search + report(0x4C55, 0x23, 0x0101, 1, 3, 12, 13, 0).left(20)) &&
         ok;

    const QByteArray replies[] = {
        "(type=WOB),(serial=C0FFEE),(port=38100),(version=1.0.1),(subnet=24),(web=80/443),(multicastKey=7),"
        "(dhcp=yes),(variant=Vardel),(patchCapacity=512),(uninitialised=no),(ipv4=10.0.0.2)",
        "(type=ZUN8),(serial=T8),(port=38200),(version=1.0.1 BETA 3),(subnet=16),(wheel=2)",
        "(type=WOB),(type=ZUN5),(serial=X)(port=1),(version=1.0),(subnet=40)",
    };
    int n = 0;
    for (const QByteArray &text : replies)
        ok = write(corpus + QStringLiteral("/discovery_reply_fuzz"), QStringLiteral("reply_%1").arg(n++),
                   discoveryReply(text)) &&
             ok;
    const auto probe = Discovery::probe();
    ok = write(corpus + QStringLiteral("/discovery_reply_fuzz"), QStringLiteral("probe"),
               QByteArray(reinterpret_cast<const char *>(probe.data()), int(probe.size()))) &&
         ok;
    return ok ? 0 : 1;
}
