#include "core/aws_error.h"

#include <string.h>

#include "core/json.h"
#include "core/xml.h"

#define JSON_ERROR_TOKENS 10
#define XML_ERROR_TOKENS 18
#define SHORT_MESSAGE_LENGTH 25

static const char *const skew_codes[] = {"RequestTimeTooSkewed",      "RequestExpired", "InvalidSignatureException",
                                         "SignatureDoesNotMatch",     "AuthFailure",    "RequestInTheFuture"};

static const char *const skew_messages[] = {"Signature expired", "Signature not yet current"};

static void clear(Cirrow_AWS_Error *error)
{
    memset(error, 0, sizeof *error);
}

Cirrow_ResponseCode_t aws_error_from_json(Cirrow_AWS_Error *error, const char *text, size_t length)
{
    if (error == NULL)
        return CIRROW_ERROR;
    clear(error);
    if (text == NULL || length > UINT32_MAX)
        return CIRROW_ERROR;
    Cirrow_JSON_Token tokens[JSON_ERROR_TOKENS];
    Cirrow_JSON_ParseCtx_t ctx;
    ctx.tokens = tokens;
    ctx.num_tokens = JSON_ERROR_TOKENS;
    int32_t count = 0;
    if (cirrow_json_parse_document(&ctx, text, (uint32_t)length, &count) != CIRROW_SUCCESS)
        return CIRROW_ERROR;
    Cirrow_JSON_Value message;
    cirrow_json_init_string(&message, "message", NULL, 0, NULL);
    uint32_t value_length = 0, offset = 0;
    if (cirrow_json_extract_data_from_document(&ctx, text, count, &message, &value_length, &offset) !=
        CIRROW_SUCCESS)
        return CIRROW_ERROR;
    error->message = text + offset;
    error->message_length = value_length;
    return CIRROW_SUCCESS;
}

Cirrow_ResponseCode_t aws_error_from_xml(Cirrow_AWS_Error *error, const char *text, size_t length)
{
    if (error == NULL)
        return CIRROW_ERROR_NULL_ARGUMENT;
    clear(error);
    if (text == NULL)
        return CIRROW_ERROR_NULL_ARGUMENT;
    Cirrow_XML_Token tokens[XML_ERROR_TOKENS];
    Cirrow_XML_Parser parser;
    cirrow_xml_parser_init(&parser);
    uint32_t count = 0;
    Cirrow_ResponseCode_t rc = cirrow_xml_parse(&parser, text, length, tokens, XML_ERROR_TOKENS, &count);
    /* An error document with more detail than the token array holds still
     * names its code and message first; those tokens are sound. */
    if (rc != CIRROW_SUCCESS && rc != CIRROW_XML_TOO_FEW_TOKENS)
        return rc;
    rc = cirrow_xml_parse_element(text, length, tokens, count, "Message", 7, &error->message,
                                  &error->message_length);
    if (rc != CIRROW_SUCCESS)
        return rc;
    return cirrow_xml_parse_element(text, length, tokens, count, "Code", 4, &error->code, &error->code_length);
}

int aws_error_is_clock_skew(const Cirrow_AWS_Error *error)
{
    if (error == NULL)
        return 0;
    if (error->code != NULL && error->code_length > 0) {
        /* Whole codes only: a shorter code that merely starts like one of these
         * is some other error and must not trigger a clock resynchronisation. */
        for (size_t i = 0; i < sizeof skew_codes / sizeof skew_codes[0]; ++i)
            if (strlen(skew_codes[i]) == error->code_length &&
                memcmp(error->code, skew_codes[i], error->code_length) == 0)
                return 1;
        return 0;
    }
    if (error->message == NULL || error->message_length <= SHORT_MESSAGE_LENGTH)
        return 0;
    for (size_t i = 0; i < sizeof skew_messages / sizeof skew_messages[0]; ++i)
        if (memcmp(error->message, skew_messages[i], strlen(skew_messages[i])) == 0)
            return 1;
    return 0;
}
