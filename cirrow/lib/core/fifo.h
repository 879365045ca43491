#ifndef CIRROW_CORE_FIFO_H
#define CIRROW_CORE_FIFO_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Byte ring over caller storage; holds at most size - 1 bytes, so that a full
 * ring and an empty one differ. */
typedef struct Cirrow_Fifo {
    uint8_t *storage;
    int32_t size;
    int32_t write_index;
    int32_t read_index;
} Cirrow_Fifo;

void cirrow_fifo_init(Cirrow_Fifo *fifo, uint8_t *storage, int32_t size);
void cirrow_fifo_reset(Cirrow_Fifo *fifo);
int32_t cirrow_fifo_count(const Cirrow_Fifo *fifo);
/* Both return the number of bytes moved; a short write means the ring filled. */
size_t cirrow_fifo_read(Cirrow_Fifo *fifo, void *destination, size_t length);
size_t cirrow_fifo_write(Cirrow_Fifo *fifo, const void *source, size_t length);

#ifdef __cplusplus
}
#endif

#endif
