/*
 * Moves bytes through a ring in caller-owned storage. Writing advances only write_index and
 * reading only read_index; equal indices mean empty. Nothing here locks, so callers sharing a ring
 * must coordinate themselves.
 */
#include "core/fifo.h"

void cirrow_fifo_init(Cirrow_Fifo *fifo, uint8_t *storage, int32_t size)
{
    if (fifo == NULL) {
        return;
    }
    fifo->storage = storage;
    fifo->size = size;
    fifo->write_index = 0;
    fifo->read_index = 0;
}

void cirrow_fifo_reset(Cirrow_Fifo *fifo)
{
    if (fifo == NULL) {
        return;
    }
    /* Drops unread bytes by moving the indices only; the storage is kept and not erased. */
    fifo->write_index = 0;
    fifo->read_index = 0;
}

int32_t cirrow_fifo_count(const Cirrow_Fifo *fifo)
{
    if (fifo == NULL) {
        return 0;
    }
    if (fifo->write_index > fifo->read_index) {
        return fifo->write_index - fifo->read_index;
    }
    if (fifo->write_index < fifo->read_index) {
        /* The writer has wrapped: with size 8, write 2 and read 6, the count is 2 + 8 - 6 = 4. */
        return fifo->write_index + fifo->size - fifo->read_index;
    }
    return 0;
}

static int32_t next_index(const Cirrow_Fifo *fifo, int32_t index)
{
    return index + 1 >= fifo->size ? 0 : index + 1;
}

size_t cirrow_fifo_read(Cirrow_Fifo *fifo, void *destination, size_t length)
{
    if (fifo == NULL || destination == NULL || fifo->storage == NULL || fifo->size <= 0) {
        return 0;
    }
    uint8_t *out = destination;
    size_t copied = 0;
    while (copied < length && fifo->read_index != fifo->write_index) {
        out[copied++] = fifo->storage[fifo->read_index];
        fifo->read_index = next_index(fifo, fifo->read_index);
    }
    return copied;
}

size_t cirrow_fifo_write(Cirrow_Fifo *fifo, const void *source, size_t length)
{
    if (fifo == NULL || source == NULL || fifo->storage == NULL || fifo->size <= 0) {
        return 0;
    }
    const uint8_t *in = source;
    size_t copied = 0;
    /* Stops one slot short, since filling it would make the indices equal and the ring look empty.
       With size 1 nothing can be written. */
    while (copied < length && next_index(fifo, fifo->write_index) != fifo->read_index) {
        fifo->storage[fifo->write_index] = in[copied++];
        fifo->write_index = next_index(fifo, fifo->write_index);
    }
    return copied;
}
