// Cutting a session stream into messages and reading discovery replies, each
// against a reference doing the least work on the same bytes in the same run.

#include "hardware/controller_network/discovery_protocol.h"
#include "hardware/controller_network/net_message.h"
#include "hardware/controller_network/stream_assembler.h"

#include "../tests/feed_device.h"
#include "bench_timing.h"

#include <QStringList>

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace {

constexpr int CHUNK = 1460;

// 10000 messages of the kinds a session carries, in turn.
const QByteArray &mixedStream()
{
    static const QByteArray stream = [] {
        QByteArray s;
        QByteArray m;
        const QByteArray data(1000, 'd');
        for (int i = 0; i < 10000; ++i) {
            switch (i % 4) {
            case 0:
                NetMessage::buildEmpty(m, NetMessage::Form::CONFIG_REQUEST);
                break;
            case 1:
                NetMessage::buildFileData(m, 2, uint64_t(i), data.constData(), 1000);
                break;
            case 2:
                NetMessage::buildRemoteSettings(m, 112, RemoteDeviceSettings());
                break;
            default:
                m = QByteArray(231 + 32, '\0');
                m.replace(0, 12, QByteArray("\x93\x81\x7F\x5D\x00\x00\x01\x07\x00\x21\x00\x00", 12));
                break;
            }
            s += m;
        }
        return s;
    }();
    return stream;
}

int assemble(const QByteArray &stream)
{
    FeedDevice device;
    int position = 0;
    QByteArray buffer;
    QByteArray message;
    int count = 0;
    for (int at = 0; at < stream.size(); at += CHUNK) {
        device.feed(stream.constData() + at, std::min(CHUNK, int(stream.size()) - at));
        while (device.bytesAvailable() > 0) {
            if (StreamAssembler::next(device, position, buffer, message))
                ++count;
        }
    }
    return count;
}

int copy(const QByteArray &stream)
{
    QByteArray target;
    for (int at = 0; at < stream.size(); at += CHUNK)
        target.append(stream.constData() + at, std::min(CHUNK, int(stream.size()) - at));
    return target.size();
}

void BM_StreamAssemblerMixed(benchmark::State &state)
{
    const QByteArray &stream = mixedStream();
    for (auto _ : state)
        benchmark::DoNotOptimize(assemble(stream));
    state.SetBytesProcessed(state.iterations() * stream.size());
    const double assembler = seconds(20, [&] { return assemble(stream); });
    const double reference = seconds(20, [&] { return copy(stream); });
    state.counters["over_memcpy"] = benchmark::Counter(reference > 0 ? assembler / reference : 0);
}
BENCHMARK(BM_StreamAssemblerMixed)->Unit(benchmark::kMillisecond);

struct Datagram
{
    std::vector<uint8_t> bytes;
    QString text;
};

const std::vector<Datagram> &replies()
{
    static const std::vector<Datagram> all = [] {
        std::vector<Datagram> out;
        for (int i = 0; i < 500; ++i) {
            const QByteArray text = QStringLiteral("(type=WOB),(serial=SN%1),(port=38100),(version=1.0.1),(subnet=24),"
                                                   "(web=80/443),(multicastKey=%2),(dhcp=yes),(variant=Tirnel),"
                                                   "(patchCapacity=512),(ipv4=10.0.%3.%4)")
                                        .arg(i)
                                        .arg(i * 7919)
                                        .arg(i / 250)
                                        .arg(i % 250)
                                        .toUtf8();
            Datagram d;
            d.bytes = {1, 2, 0, 0};
            d.bytes.insert(d.bytes.end(), text.begin(), text.end());
            d.bytes.push_back(0);
            const size_t length = d.bytes.size() + 1;
            d.bytes[2] = uint8_t(length >> 8);
            d.bytes[3] = uint8_t(length);
            uint8_t sum = 0;
            for (uint8_t b : d.bytes)
                sum = uint8_t(sum + b);
            d.bytes.push_back(uint8_t(-sum));
            d.text = QString::fromUtf8(text);
            out.push_back(std::move(d));
        }
        return out;
    }();
    return all;
}

int parseAll()
{
    int found = 0;
    const QHostAddress sender(QStringLiteral("10.0.0.9"));
    for (const Datagram &d : replies()) {
        Discovery::ReplyMap entries;
        NodeKey key;
        Discovery::DiscoveryRecord record;
        if (Discovery::parseReply(d.bytes.data(), int(d.bytes.size()), entries) &&
            Discovery::recordFromReply(entries, sender, 2, key, record))
            ++found;
    }
    return found;
}

int splitAll()
{
    int parts = 0;
    for (const Datagram &d : replies())
        parts += d.text.split(QLatin1Char(',')).size();
    return parts;
}

void BM_DiscoveryReplies500(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(parseAll());
    state.SetItemsProcessed(state.iterations() * 500);
    const double parse = seconds(20, parseAll);
    const double split = seconds(20, splitAll);
    state.counters["over_split"] = benchmark::Counter(split > 0 ? parse / split : 0);
}
BENCHMARK(BM_DiscoveryReplies500)->Unit(benchmark::kMillisecond);

} // namespace
