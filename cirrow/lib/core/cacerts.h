#ifndef CIRROW_CORE_CACERTS_H
#define CIRROW_CORE_CACERTS_H

#ifdef __cplusplus
extern "C" {
#endif

/* The built-in root certificates, concatenated PEM blocks: Amazon Root CA 1 to
 * 4, Starfield Services Root Certificate Authority - G2, Baltimore CyberTrust
 * Root. */
extern const char cacerts[];

#ifdef __cplusplus
}
#endif

#endif
