// Writes the seed corpus of the transport library's fuzz targets, with its
// own writers where it has one (JSON and shadow documents, XML, MQTT packets,
// the encoders) and as the cloud's endpoints answer where it has none (HTTP
// responses and their dates): seeds <corpus folder>.

#include "core/credentials.h"
#include "core/encoding.h"
#include "core/json.h"
#include "core/mqtt_packet.h"
#include "core/shadow.h"
#include "core/xml.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

// Root folder of the corpus. main sets it from the command line before the first save, and nothing
// changes it afterwards.
std::string corpus;
// Goes from true to false and never back, so one failed write shows in the exit code while the
// remaining seeds are still written.
bool ok = true;

// Each target has its own folder under the root. A seed with a name already used there is
// replaced, so names must be unique within a target.
void save(const std::string &target, const std::string &name, const void *data, size_t size)
{
    const std::string folder = corpus + "/" + target;
    std::filesystem::create_directories(folder);
    // Binary mode keeps the bytes as given: the HTTP seeds depend on exact CR LF pairs, which a
    // text stream may alter on some platforms.
    std::ofstream out(folder + "/" + name, std::ios::binary | std::ios::trunc);
    out.write(static_cast<const char *>(data), std::streamsize(size));
    // A stream that did not open is still in a failed state after the write, so this one test
    // covers both cases.
    ok = ok && bool(out);
}

// Passes size() rather than a C string length, because many seeds begin with or contain NUL bytes.
// A char array given here becomes a string that ends at its first NUL.
void save(const std::string &target, const std::string &name, const std::string &text)
{
    save(target, name, text.data(), text.size());
}

// Builds the document in place in one buffer: init, then the sections, then finalize. The return
// copies the text into a string before the buffer goes out of scope.
std::string shadowDocument(bool desired)
{
    char buffer[512];
    int32_t version = 7;
    uint32_t brightness = 80;
    uint8_t enabled = 1;
    Cirrow_JSON_Value a, b, c;
    cirrow_json_init_int32(&a, "version", &version, nullptr);
    cirrow_json_init_uint32(&b, "brightness", &brightness, nullptr);
    cirrow_json_init_string(&c, "mode", "scene", 5, nullptr);
    Cirrow_JSON_Value d;
    cirrow_json_init_bool(&d, "enabled", &enabled, nullptr);
    cirrow_shadow_init_json_document(buffer, sizeof buffer);
    // The count must equal the number of value pointers after it: three here, one for the desired
    // section.
    cirrow_shadow_add_reported(buffer, sizeof buffer, 3, &a, &b, &c);
    if (desired)
        cirrow_shadow_add_desired(buffer, sizeof buffer, 1, &d);
    cirrow_shadow_finalize_json_document(buffer, sizeof buffer);
    return buffer;
}

std::vector<uint8_t> publish(const std::string &topic, const std::string &payload, int qos, uint16_t id)
{
    // The 16 spare bytes cover the largest header: one type byte, up to four of remaining length,
    // two of topic length and two of packet id, nine in all. For "dev/a" and "hello" at QoS 0 the
    // buffer is 5 + 5 + 16 = 26 bytes and the packet 14.
    std::vector<uint8_t> packet(topic.size() + payload.size() + 16);
    uint32_t length = 0;
    cirrow_mqtt_serialize_publish(packet.data(), uint32_t(packet.size()), 0, qos, 0, id, topic.data(),
                                  uint16_t(topic.size()), payload.data(), uint32_t(payload.size()), &length);
    // Cuts off the unused tail; left in place, its zero bytes would be read as further packets
    // once the seeds are joined into a stream.
    packet.resize(length);
    return packet;
}

void writeXml()
{
    char buffer[512] = "";
    // Only the buffer carries the document from one call to the next, so the calls must run in
    // document order and the end element must name the one that was opened.
    cirrow_xml_write_start_document(buffer, sizeof buffer, "1.0", "UTF-8");
    cirrow_xml_write_start_element(buffer, sizeof buffer, "Error", 5, nullptr, 0);
    cirrow_xml_write_text_element(buffer, sizeof buffer, "Code", 4, "NoSuchKey", 9);
    // The text holds characters that XML reserves. The number after each name or text is its
    // length without the terminator, 28 here, and has to change with the literal.
    cirrow_xml_write_text_element(buffer, sizeof buffer, "Message", 7, "The key <a&b> does not exist", 28);
    cirrow_xml_write_end_element(buffer, sizeof buffer, "Error", 5);
    save("xml_fuzz", "error.xml", buffer);
    char upload[512] = "";
    cirrow_xml_write_start_document(upload, sizeof upload, "1.0", "UTF-8");
    cirrow_xml_write_start_element(upload, sizeof upload, "InitiateMultipartUploadResult", 29, nullptr, 0);
    cirrow_xml_write_text_element(upload, sizeof upload, "Bucket", 6, "b", 1);
    cirrow_xml_write_text_element(upload, sizeof upload, "UploadId", 8, "VXBsb2FkIElE", 12);
    cirrow_xml_write_end_element(upload, sizeof upload, "InitiateMultipartUploadResult", 29);
    save("xml_fuzz", "upload.xml", upload);
}

void writeEncodings()
{
    // Holds all five characters XML gives an entity, a slash and a space for the URL encoder, and
    // the four marks that URLs leave unescaped.
    const std::string text = "path/with space&<x>\"'~.-_";
    char *encoded = nullptr;
    size_t length = 0;
    if (cirrow_base64_encode(text.data(), text.size(), &encoded, &length) == 0)
        save("encoding_fuzz", "base64.txt", encoded, length);
    std::free(encoded);
    // Clears the freed pointer, so that if the next encoder fails without setting it, the free
    // that follows gets null and not the same block twice.
    encoded = nullptr;
    if (cirrow_xml_encode(text.data(), text.size(), &encoded, &length) == 0)
        save("encoding_fuzz", "xml.txt", encoded, length);
    std::free(encoded);
    encoded = nullptr;
    if (cirrow_url_encode(text.data(), text.size(), 1, &encoded, &length) == 0)
        save("encoding_fuzz", "url.txt", encoded, length);
    std::free(encoded);
}


// cognito_reply_fuzz: a byte picking the request answered, then the body.
void writeCloudAnswers()
{
    // Eleven bytes are three full groups of three and two left over, so the base64 text is 16
    // characters with one '=' of padding.
    const uint8_t block[] = {0xde, 0xad, 0xbe, 0xef, 0x00, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66};
    char *secret = nullptr;
    size_t secretLength = 0;
    if (cirrow_base64_encode(block, sizeof block, &secret, &secretLength) != 0)
        ok = false;
    // Any B that is not a multiple of the group's prime is one the client must answer.
    std::string b;
    // 96 rounds of ten hex digits give a number of 960 digits, or 3840 bits.
    for (int i = 0; i < 96; ++i)
        b += "5A3C96E17B";
    // The selector is built as a one-character string because the literal "\0" would convert to an
    // empty one and the byte would be lost. The other binary seeds do the same.
    save("cognito_reply_fuzz", "password-verifier.bin",
         std::string(1, '\0') +
             R"({"ChallengeName":"PASSWORD_VERIFIER","ChallengeParameters":{"SALT":"9F3A5C7E11223344556677889900AABB",)"
             R"("SECRET_BLOCK":")" + std::string(secret, secretLength) + R"(","SRP_B":")" + b +
             R"(","USERNAME":"device-user","USER_ID_FOR_SRP":"user-id-for-srp"}})");
    std::free(secret);
    // Shares selector 0 with the challenges before and after it: they are different answers to the
    // same request.
    save("cognito_reply_fuzz", "authenticated.bin",
         std::string(1, '\0') + R"({"AuthenticationResult":{"AccessToken":"a.b.c","ExpiresIn":3600,"IdToken":"i.d.t",)"
                               R"("RefreshToken":"r","TokenType":"Bearer"},"ChallengeParameters":{}})");
    save("cognito_reply_fuzz", "new-password.bin",
         std::string(1, '\0') + R"({"ChallengeName":"NEW_PASSWORD_REQUIRED","Session":"s1",)"
                               R"("ChallengeParameters":{"requiredAttributes":"[]","userAttributes":"{}"}})");
    save("cognito_reply_fuzz", "get-id.bin", std::string(1, '\1') + R"({"IdentityId":"eu-west-1:1234-abcd"})");
    // The expiry is written with a fraction and an exponent, 1.7e9 for 1700000000, so the number
    // reader meets more than plain digits.
    save("cognito_reply_fuzz", "credentials.bin",
         std::string(1, '\2') + R"({"Credentials":{"AccessKeyId":"AKIDEXAMPLE","Expiration":1.7e9,)"
                               R"("SecretKey":"wJalrXUtnFEMI","SessionToken":"FwoGZXIvYXdzE"},"IdentityId":"eu-west-1:1234"})");
    save("cognito_reply_fuzz", "registration.bin", std::string(1, '\3') + R"({"thingName":"thing-0042","ok":true})");
    save("cognito_reply_fuzz", "error.bin",
         std::string(1, '\4') + R"({"__type":"NotAuthorizedException","message":"Signature expired: 20240903T090507Z"})");
    char xml[512] = "";
    cirrow_xml_write_start_document(xml, sizeof xml, "1.0", "UTF-8");
    cirrow_xml_write_start_element(xml, sizeof xml, "Error", 5, nullptr, 0);
    cirrow_xml_write_text_element(xml, sizeof xml, "Code", 4, "RequestTimeTooSkewed", 20);
    cirrow_xml_write_text_element(xml, sizeof xml, "Message", 7, "The difference is too large", 27);
    cirrow_xml_write_end_element(xml, sizeof xml, "Error", 5);
    save("cognito_reply_fuzz", "error-xml.bin", std::string(1, '\5') + xml);
}

// s3_response_fuzz: a byte picking the request answered (low bits) and the read size, then the response.
void writeS3Answers()
{
    const std::string date = "Date: Tue, 03 Sep 2024 09:05:07 GMT\r\n";
    // Selector 0 is operation 0 with a read step of 0, which the replay takes as everything in one
    // read. The range 0-4 is five bytes, in step with the Content-Length and "hello".
    save("s3_response_fuzz", "get-object.bin",
         std::string(1, char(0)) + "HTTP/1.1 206 Partial Content\r\n" + date +
             "ETag: \"9bb58f26192e4ba00f01e2e7b136bbd8\"\r\nContent-Range: bytes 0-4/12\r\nContent-Length: 5\r\n\r\nhello");
    // 1 | 5 << 3 is 41: the low three bits give operation 1, the HEAD request, and 41 >> 3 gives
    // reads of five bytes. The length is the largest 32-bit value, and no body follows because an
    // answer to HEAD has none.
    save("s3_response_fuzz", "head-object.bin",
         std::string(1, char(1 | 5 << 3)) + "HTTP/1.1 200 OK\r\n" + date +
             "ETag: \"9bb58f26192e4ba00f01e2e7b136bbd8\"\r\nContent-Length: 4294967295\r\n\r\n");
    char upload[512] = "";
    cirrow_xml_write_start_document(upload, sizeof upload, "1.0", "UTF-8");
    cirrow_xml_write_start_element(upload, sizeof upload, "InitiateMultipartUploadResult", 29, nullptr, 0);
    cirrow_xml_write_text_element(upload, sizeof upload, "Bucket", 6, "b", 1);
    cirrow_xml_write_text_element(upload, sizeof upload, "UploadId", 8, "VXBsb2FkIElE", 12);
    cirrow_xml_write_end_element(upload, sizeof upload, "InitiateMultipartUploadResult", 29);
    // The length is measured from the finished XML, so the header stays right when the elements
    // above change.
    save("s3_response_fuzz", "create-upload.bin",
         std::string(1, char(2)) + "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(std::strlen(upload)) +
             "\r\n\r\n" + upload);
    // 3 | 7 << 3 is 59, operation 3 in reads of seven bytes. The result is in the ETag header, so
    // the body is empty.
    save("s3_response_fuzz", "upload-part.bin",
         std::string(1, char(3 | 7 << 3)) + "HTTP/1.1 200 OK\r\nETag: \"b54357faf0632cce46e942fa68356b38\"\r\n"
                                             "Content-Length: 0\r\n\r\n");
    // A failure reported under status 200: the reader has to find the error in the body, and the
    // target then checks the code and message it returns.
    char failed[512] = "";
    cirrow_xml_write_start_document(failed, sizeof failed, "1.0", "UTF-8");
    cirrow_xml_write_start_element(failed, sizeof failed, "Error", 5, nullptr, 0);
    cirrow_xml_write_text_element(failed, sizeof failed, "Code", 4, "InternalError", 13);
    cirrow_xml_write_text_element(failed, sizeof failed, "Message", 7, "We encountered an internal error", 32);
    cirrow_xml_write_end_element(failed, sizeof failed, "Error", 5);
    save("s3_response_fuzz", "complete-failed.bin",
         std::string(1, char(4)) + "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n" +
             [&] {
                 // Chunk sizes are hexadecimal without a prefix: 200 bytes would be "c8". The text
                 // is at most 511 characters, so three digits and the terminator fit easily.
                 char size[16];
                 std::snprintf(size, sizeof size, "%zx", std::strlen(failed));
                 return std::string(size);
             }() +
             "\r\n" + failed + "\r\n0\r\n\r\n");
    const std::string signature = R"({"signature":"3f1c9b0a7d","accessKeyId":"AKIDEXAMPLE","expires":900})";
    save("s3_response_fuzz", "signature.bin",
         std::string(1, char(5)) + "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: " +
             std::to_string(signature.size()) + "\r\n\r\n" + signature);
}

// stored_credentials_fuzz: a byte picking the reader, then the text.
void writeStoredTexts()
{
    Cirrow_Credentials credentials;
    cirrow_reset_credentials(&credentials);
    // strcpy checks no bounds, so each text here must stay shorter than its field in the record.
    std::strcpy(credentials.username, "device-user");
    std::strcpy(credentials.password, "s3cret!pass");
    std::strcpy(credentials.user_pool_id, "eu-west-1_AbCdEf123");
    std::strcpy(credentials.cirrow_api_host, "api.example.test");
    std::strcpy(credentials.thing_name, "thing-0042");
    Cirrow_StoredCredentials view;
    // The view holds a length for each field, so it is made only after the last field has been
    // filled in.
    cirrow_init_stored_credentials(&view, &credentials);
    char text[512];
    uint32_t length = 0;
    if (cirrow_write_stored_credentials(text, sizeof text, &length, &view) != CIRROW_SUCCESS)
        ok = false;
    // The target aborts if credentials it accepted do not write back to the same text, so this
    // seed comes from the library's own writer.
    save("stored_credentials_fuzz", "credentials.bin", std::string(1, '\0') + std::string(text, length));
    // One record to a line, with six fields parted by semicolons. The second record leaves its
    // fourth and last fields empty.
    save("stored_credentials_fuzz", "app-clients.bin",
         std::string(1, '\1') + "eu-west-1_AbCdEf123;eu-west-1:0000-1111;client1;secret1;a1b2c3;api.example.test\n"
                               "us-east-1_Zz9;us-east-1:2222;client2;;d4e5;");
    // Dots part the fields but also occur inside the token and the host name, so the reader cannot
    // simply split at every dot.
    save("stored_credentials_fuzz", "provisioning.bin",
         std::string(1, '\2') + "eyJh.eyJz.c2ln.device-user.s3cret!pass.eu-west-1_AbCdEf123.api.example.test");
}

// A broker's unmasked WebSocket frame: final bit, opcode and payload.
std::string wssFrame(uint8_t first, const std::string &payload)
{
    std::string frame(1, char(first));
    // Lengths up to 125 fit in the second byte; 126 there means that a 16-bit length follows, high
    // byte first. A payload of 318 bytes (0x013e) gives 126, 0x01, 0x3e. Payloads must stay below
    // 65536 bytes, as the 64-bit form is not written.
    if (payload.size() < 126) {
        frame += char(payload.size());
    } else {
        frame += char(126);
        frame += char(payload.size() >> 8);
        frame += char(payload.size() & 0xff);
    }
    return frame + payload;
}

// wss_frames_fuzz: a byte with the read size, then what the broker sends after the client's connect.
void writeWssFrames(const std::vector<uint8_t> &publishes)
{
    const std::string mqtt(publishes.begin(), publishes.end());
    // A CONNACK that accepts the connection. The explicit length is needed because the packet ends
    // in NUL bytes.
    const std::string connack("\x20\x02\x00\x00", 4);
    // 0x82 is a final binary frame. The CONNACK shares it with the publishes, so the client must
    // keep what follows the packet it was waiting for.
    save("wss_frames_fuzz", "one-frame.bin", std::string(1, char(0)) + wssFrame(0x82, connack + mqtt));
    // 0x02 opens a binary message without the final bit, 0x00 continues it and 0x80 ends it; the
    // ping, 0x89, may stand between fragments. The cut at byte 10 falls inside the first publish,
    // after its nine bytes of header and topic, so "hello" is split after the "h".
    save("wss_frames_fuzz", "fragments-and-ping.bin",
         std::string(1, char(7)) + wssFrame(0x02, connack) + wssFrame(0x89, "ping") +
             wssFrame(0x00, mqtt.substr(0, 10)) + wssFrame(0x80, mqtt.substr(10)));
    // The 300-byte payload makes a packet of 314 bytes, 318 with the CONNACK, which takes the
    // frame past 125 and into the 16-bit length.
    const std::vector<uint8_t> packet = publish("dev/large", std::string(300, 'x'), 0, 0);
    const std::string large(packet.begin(), packet.end());
    save("wss_frames_fuzz", "long-length.bin", std::string(1, char(64)) + wssFrame(0x82, connack + large));
    // A close frame's payload starts with a status code, high byte first: 0x03e8 is 1000, a normal
    // closure. The reason is a separate literal, since a "b" right after \xe8 would be read as
    // part of the escape.
    save("wss_frames_fuzz", "close.bin",
         std::string(1, char(4)) + wssFrame(0x82, connack) + wssFrame(0x88, std::string("\x03\xe8", 2) + "bye"));
}

} // namespace

// Returns 0 when every save succeeded, 1 when a step recorded a failure and 2 for wrong arguments.
int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s corpus-folder\n", argv[0]);
        return 2;
    }
    corpus = argv[1];
    // The name shadow_fuzz also uses, set before any document is built.
    cirrow_shadow_set_thing_name("thing1");

    const std::string reported = shadowDocument(false);
    const std::string both = shadowDocument(true);
    save("json_fuzz", "reported.json", reported);
    save("json_fuzz", "desired.json", both);
    save("json_fuzz", "pairs.json", std::string(R"({"SALT":"ab","SRP_B":"cd","USERNAME":"u"})"));

    // shadow_fuzz: topic index byte, then the document.
    const std::string delta = R"({"version":9,"timestamp":1700000000,"state":{"brightness":40,"mode":"night","enabled":false}})";
    // Byte 0 picks the first of the target's topics, the delta. Its three state keys are the ones
    // the target registers.
    save("shadow_fuzz", "delta.bin", std::string(1, '\0') + delta);
    // Bytes 1, 4 and 5 pick get accepted, update rejected and delete accepted. The client tokens
    // count up in the order the target sends those three requests.
    save("shadow_fuzz", "get-accepted.bin",
         std::string(1, '\1') + R"({"state":{"reported":{"brightness":80}},"version":7,"clientToken":"thing1-1"})");
    save("shadow_fuzz", "update-rejected.bin",
         std::string(1, '\4') + R"({"code":409,"message":"Version conflict","clientToken":"thing1-2"})");
    save("shadow_fuzz", "delete-accepted.bin", std::string(1, '\5') + R"({"version":8,"clientToken":"thing1-3"})");

    writeXml();
    writeEncodings();
    writeCloudAnswers();
    writeStoredTexts();
    writeS3Answers();

    save("http_date_fuzz", "imf.txt", std::string("Sun, 06 Nov 1994 08:49:37 GMT"));
    // A leap day together with second 60, which the date format allows for a leap second.
    save("http_date_fuzz", "leap.txt", std::string("Thu, 29 Feb 2024 23:59:60 GMT"));

    // http_response_fuzz: a byte picking the request and the read size, then the response.
    save("http_response_fuzz", "length.bin",
         std::string(1, '\0') + "HTTP/1.1 200 OK\r\nContent-Length: 5\r\nDate: Sun, 06 Nov 1994 08:49:37 GMT\r\n\r\nhello");
    // The read size is shifted by one bit here, not three as in the S3 seeds: 7 << 1 is 14, which
    // leaves the low bit clear.
    save("http_response_fuzz", "chunked.bin",
         std::string(1, char(7 << 1)) + "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nhello\r\n0\r\n\r\n");
    // Announces 120 bytes that never come, as an answer to HEAD may.
    save("http_response_fuzz", "head.bin", std::string(1, '\1') + "HTTP/1.1 404 Not Found\r\nContent-Length: 120\r\n\r\n");
    // Has neither a length nor chunks, so only the end of the connection ends the body.
    save("http_response_fuzz", "close.bin", std::string(1, '\0') + "HTTP/1.0 500 Oops\r\nConnection: close\r\n\r\nbody until close");

    // mqtt_client_fuzz: what the broker sends after the client's subscription.
    std::vector<uint8_t> stream;
    // "Pub" and "Sub" start with the letters that make the target's handler publish or subscribe,
    // while "hello" does neither. "other" lies outside the subscribed "dev/#", so it reaches the
    // client without matching the filter.
    for (const auto &packet : {publish("dev/a", "hello", 0, 0), publish("dev/b", "Pub", 1, 7),
                               publish("dev/c", "Sub", 1, 8), publish("other", both, 0, 0)})
        stream.insert(stream.end(), packet.begin(), packet.end());
    uint8_t ping[2];
    uint32_t length = 0;
    cirrow_mqtt_serialize_zero(ping, sizeof ping, CIRROW_MQTT_PACKET_PINGRESP, &length);
    stream.insert(stream.end(), ping, ping + length);
    save("mqtt_client_fuzz", "publishes.bin", stream.data(), stream.size());
    // Reuses the finished stream, so it has to come after the last packet is appended.
    writeWssFrames(stream);
    // Packet id 300 is 0x012c, so both of its bytes are nonzero.
    const auto qos1 = publish("dev/x", reported, 1, 300);
    save("mqtt_client_fuzz", "qos1.bin", qos1.data(), qos1.size());
    return ok ? 0 : 1;
}
