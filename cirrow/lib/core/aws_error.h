#ifndef CIRROW_CORE_AWS_ERROR_H
#define CIRROW_CORE_AWS_ERROR_H

/* AWS error documents (JSON from Cognito and IoT, XML from S3) and the test
 * whether one reports a skewed device clock. */

#include <stddef.h>
#include <stdint.h>

#include "core/response_code.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct Cirrow_AWS_Error {
    const char *message;
    uint32_t message_length;
    const char *code;
    uint32_t code_length;
} Cirrow_AWS_Error;

/* The member "message"; -1 on any failure. */
Cirrow_ResponseCode_t aws_error_from_json(Cirrow_AWS_Error *error, const char *text, size_t length);
/* The texts of the elements "Message" and "Code"; an XML code on failure. */
Cirrow_ResponseCode_t aws_error_from_xml(Cirrow_AWS_Error *error, const char *text, size_t length);
/* 1 when the error reports clock skew, else 0. */
int aws_error_is_clock_skew(const Cirrow_AWS_Error *error);

#ifdef __cplusplus
}
#endif

#endif
