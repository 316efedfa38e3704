/*
 * A libmodbus peer for tests and benchmarks, on a serial line or over Modbus
 * TCP (the name is from its first use, RTU).
 *
 *   modbusrtupeer server LINE UNIT
 *       Serves 64 coils, discrete inputs, holding and input registers until the
 *       line goes away (TCP: until killed, one client after another). Holding
 *       register i starts at 10 * i, input register i at 1000 + i, discrete
 *       input i at i % 2. Prints READY once the line is open or listening.
 *   modbusrtupeer server LINE UNIT MIB
 *       The same, holding MIB MiB of memory it has written to, so that it is
 *       as large in memory as the program a benchmark sets it against.
 *   modbusrtupeer client LINE UNIT OP...
 *       Runs each OP as a master and prints one line for it:
 *       "OK v v ...", "EXC code" (a Modbus exception) or "ERR text".
 *       OPs: r1:ADDR:N r2:ADDR:N r3:ADDR:N r4:ADDR:N w5:ADDR:0|1 w6:ADDR:V
 *            w15:ADDR:b,b,... w16:ADDR:v,v,... m22:ADDR:AND,OR (mask write)
 *            rw23:RADDR:N,WADDR,v,v,... (write the values from WADDR, then
 *            read N registers from RADDR, in one request; prints the read)
 *            id17:0:0 (report server id; prints "OK" and the data in hex)
 *            raw:HEX (the PDU in hex sent as it is; prints "PDU" and the
 *            answer's PDU in hex as libmodbus received it)
 *            bench:N[:COUNT[:RATE]] (N reads of COUNT holding registers from
 *            address 0, COUNT 1 when left out, at most RATE a second when
 *            given, else as fast as the server answers; prints "BENCH N ms",
 *            then "CPU us" with the CPU time the client itself spent).
 *
 * LINE is a serial device (9600 8N1; on a pty the speed is not enforced) or
 * tcp:PORT for Modbus TCP on 127.0.0.1.
 */
#include <modbus.h>

#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/resource.h>
#include <time.h>

#define AREA_SIZE 64
#define MAX_VALUES 128

#define TCP_PREFIX "tcp:"

static int tcp_port(const char *line)
{
    return strncmp(line, TCP_PREFIX, strlen(TCP_PREFIX)) == 0 ? atoi(line + strlen(TCP_PREFIX)) : 0;
}

static modbus_t *new_context(const char *line, int unit)
{
    const int port = tcp_port(line);
    modbus_t *ctx = port > 0 ? modbus_new_tcp("127.0.0.1", port) : modbus_new_rtu(line, 9600, 'N', 8, 1);
    if (ctx == NULL) {
        fprintf(stderr, "modbus_new %s: %s\n", line, modbus_strerror(errno));
        return NULL;
    }
    modbus_set_slave(ctx, unit);
    return ctx;
}

static modbus_t *open_line(const char *device, int unit)
{
    modbus_t *ctx = new_context(device, unit);
    if (ctx == NULL)
        return NULL;
    if (modbus_connect(ctx) == -1) {
        fprintf(stderr, "modbus_connect %s: %s\n", device, modbus_strerror(errno));
        modbus_free(ctx);
        return NULL;
    }
    return ctx;
}

static modbus_mapping_t *new_mapping(void)
{
    modbus_mapping_t *map = modbus_mapping_new(AREA_SIZE, AREA_SIZE, AREA_SIZE, AREA_SIZE);
    for (int i = 0; i < AREA_SIZE; ++i) {
        map->tab_registers[i] = (uint16_t)(10 * i);
        map->tab_input_registers[i] = (uint16_t)(1000 + i);
        map->tab_input_bits[i] = (uint8_t)(i % 2);
    }
    return map;
}

/* Answers requests until the link goes away; bad frames are only skipped. */
static void serve_link(modbus_t *ctx, modbus_mapping_t *map)
{
    uint8_t query[MODBUS_TCP_MAX_ADU_LENGTH];
    for (;;) {
        int rc = modbus_receive(ctx, query);
        if (rc > 0) {
            modbus_reply(ctx, query, rc, map);
        } else if (rc == -1 && (errno == ECONNRESET || errno == EIO || errno == EBADF || errno == ENXIO
                                || errno == EPIPE)) {
            break;
        }
    }
}

static int run_tcp_server(const char *line, int unit)
{
    modbus_t *ctx = new_context(line, unit);
    if (ctx == NULL)
        return 1;
    int listener = modbus_tcp_listen(ctx, 4);
    if (listener == -1) {
        fprintf(stderr, "modbus_tcp_listen %s: %s\n", line, modbus_strerror(errno));
        modbus_free(ctx);
        return 1;
    }
    modbus_mapping_t *map = new_mapping();
    printf("READY\n");
    fflush(stdout);
    for (;;) {
        int client = listener;
        if (modbus_tcp_accept(ctx, &client) == -1)
            break;
        serve_link(ctx, map);
        modbus_close(ctx);
    }
    modbus_mapping_free(map);
    modbus_free(ctx);
    return 0;
}

static int run_server(const char *device, int unit)
{
    if (tcp_port(device) > 0)
        return run_tcp_server(device, unit);
    modbus_t *ctx = open_line(device, unit);
    if (ctx == NULL)
        return 1;
    modbus_mapping_t *map = new_mapping();
    printf("READY\n");
    fflush(stdout);
    /* The loop ends when the line goes away (its socat ended). */
    serve_link(ctx, map);
    modbus_mapping_free(map);
    modbus_close(ctx);
    modbus_free(ctx);
    return 0;
}

static int parse_values(const char *text, int *values)
{
    int count = 0;
    while (*text && count < MAX_VALUES) {
        char *end = NULL;
        const long value = strtol(text, &end, 0);
        if (end == text)
            break;
        values[count++] = (int)value;
        text = (*end == ',') ? end + 1 : end;
    }
    return count;
}

static void print_failure(void)
{
    if (errno > MODBUS_ENOBASE && errno < MODBUS_ENOBASE + 16)
        printf("EXC %d\n", errno - MODBUS_ENOBASE);
    else
        printf("ERR %s\n", modbus_strerror(errno));
}

static void print_bits(const uint8_t *bits, int count)
{
    printf("OK");
    for (int i = 0; i < count; ++i)
        printf(" %d", bits[i]);
    printf("\n");
}

static void print_registers(const uint16_t *regs, int count)
{
    printf("OK");
    for (int i = 0; i < count; ++i)
        printf(" %d", regs[i]);
    printf("\n");
}

static long elapsed_ms(const struct timespec *start)
{
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return (now.tv_sec - start->tv_sec) * 1000 + (now.tv_nsec - start->tv_nsec) / 1000000;
}

/* Sleeps until nanoseconds after start. */
static void wait_until(const struct timespec *start, long long ns)
{
    struct timespec at = *start;
    at.tv_sec += (time_t)(ns / 1000000000LL);
    at.tv_nsec += (long)(ns % 1000000000LL);
    if (at.tv_nsec >= 1000000000L) {
        at.tv_nsec -= 1000000000L;
        ++at.tv_sec;
    }
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &at, NULL) == EINTR) {
    }
}

/* Sends a PDU given in hex as it is and prints the answer's PDU. */
static void run_raw(modbus_t *ctx, const char *hex)
{
    uint8_t request[MODBUS_MAX_PDU_LENGTH + 1];
    int size = 0;
    request[size++] = (uint8_t)modbus_get_slave(ctx);
    for (; hex[0] && hex[1] && size < (int)sizeof(request); hex += 2) {
        unsigned int byte = 0;
        if (sscanf(hex, "%2x", &byte) != 1)
            break;
        request[size++] = (uint8_t)byte;
    }
    uint8_t answer[MODBUS_MAX_ADU_LENGTH];
    int length = -1;
    if (modbus_send_raw_request(ctx, request, size) != -1)
        length = modbus_receive_confirmation(ctx, answer);
    if (length < 0) {
        print_failure();
        return;
    }
    /* The unit is the last byte of the header (seven bytes over TCP, one
     * on a line); a line's frame ends in its CRC. */
    const int first = modbus_get_header_length(ctx);
    const int last = length - (first > 1 ? 0 : 2);
    printf("PDU ");
    for (int i = first; i < last; ++i)
        printf("%02x", answer[i]);
    printf("\n");
}

static void run_op(modbus_t *ctx, const char *op)
{
    char kind[8] = {0};
    int addr = 0;
    char rest[1024] = {0};
    uint8_t bits[2000];
    uint16_t regs[MAX_VALUES];
    int values[MAX_VALUES];

    int bench_count = 1;
    int bench_rate = 0;
    if (sscanf(op, "bench:%d:%d:%d", &addr, &bench_count, &bench_rate) >= 1) {
        if (bench_count < 1 || bench_count > MAX_VALUES) {
            printf("ERR bad count %d\n", bench_count);
            return;
        }
        struct timespec start;
        clock_gettime(CLOCK_MONOTONIC, &start);
        for (int i = 0; i < addr; ++i) {
            if (bench_rate > 0)
                wait_until(&start, (long long)i * 1000000000LL / bench_rate);
            if (modbus_read_registers(ctx, 0, bench_count, regs) != bench_count) {
                print_failure();
                return;
            }
        }
        printf("BENCH %d %ld\n", addr, elapsed_ms(&start));
        /* A benchmark counts the CPU of both sides of an exchange. */
        struct rusage usage;
        getrusage(RUSAGE_SELF, &usage);
        printf("CPU %lld\n", (long long)(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1000000LL
                                 + usage.ru_utime.tv_usec + usage.ru_stime.tv_usec);
        return;
    }
    if (strncmp(op, "raw:", 4) == 0) {
        run_raw(ctx, op + 4);
        return;
    }
    if (sscanf(op, "%7[^:]:%d:%1023s", kind, &addr, rest) != 3) {
        printf("ERR bad op %s\n", op);
        return;
    }
    const int count = parse_values(rest, values);
    int rc = -1;
    if (strcmp(kind, "r1") == 0 || strcmp(kind, "r2") == 0) {
        rc = kind[1] == '1' ? modbus_read_bits(ctx, addr, values[0], bits)
                            : modbus_read_input_bits(ctx, addr, values[0], bits);
        if (rc >= 0)
            print_bits(bits, rc);
    } else if (strcmp(kind, "r3") == 0 || strcmp(kind, "r4") == 0) {
        rc = kind[1] == '3' ? modbus_read_registers(ctx, addr, values[0], regs)
                            : modbus_read_input_registers(ctx, addr, values[0], regs);
        if (rc >= 0)
            print_registers(regs, rc);
    } else if (strcmp(kind, "w5") == 0) {
        rc = modbus_write_bit(ctx, addr, values[0]);
    } else if (strcmp(kind, "w6") == 0) {
        rc = modbus_write_register(ctx, addr, (uint16_t)values[0]);
    } else if (strcmp(kind, "w15") == 0) {
        for (int i = 0; i < count; ++i)
            bits[i] = (uint8_t)values[i];
        rc = modbus_write_bits(ctx, addr, count, bits);
    } else if (strcmp(kind, "w16") == 0) {
        for (int i = 0; i < count; ++i)
            regs[i] = (uint16_t)values[i];
        rc = modbus_write_registers(ctx, addr, count, regs);
    } else if (strcmp(kind, "m22") == 0 && count == 2) {
        rc = modbus_mask_write_register(ctx, addr, (uint16_t)values[0], (uint16_t)values[1]);
    } else if (strcmp(kind, "rw23") == 0 && count >= 3) {
        uint16_t written[MAX_VALUES];
        for (int i = 2; i < count; ++i)
            written[i - 2] = (uint16_t)values[i];
        rc = modbus_write_and_read_registers(ctx, values[1], count - 2, written, addr, values[0], regs);
        if (rc >= 0)
            print_registers(regs, rc);
    } else if (strcmp(kind, "id17") == 0) {
        uint8_t data[MODBUS_MAX_PDU_LENGTH];
        rc = modbus_report_slave_id(ctx, (int)sizeof(data), data);
        if (rc >= 0) {
            printf("OK ");
            for (int i = 0; i < rc; ++i)
                printf("%02x", data[i]);
            printf("\n");
        }
    } else {
        printf("ERR unknown op %s\n", kind);
        return;
    }
    if (rc < 0)
        print_failure();
    else if (kind[0] == 'w' || kind[0] == 'm')
        printf("OK\n");
}

static int run_client(const char *device, int unit, int argc, char **argv)
{
    modbus_t *ctx = open_line(device, unit);
    if (ctx == NULL)
        return 1;
    modbus_set_response_timeout(ctx, 2, 0);
    for (int i = 0; i < argc; ++i) {
        run_op(ctx, argv[i]);
        fflush(stdout);
    }
    modbus_close(ctx);
    modbus_free(ctx);
    return 0;
}

/* Kept reachable, so the memory stays with the process. */
static char *ballast;

int main(int argc, char **argv)
{
    if (argc >= 5 && strcmp(argv[1], "server") == 0) {
        const size_t mib = strtoul(argv[4], NULL, 10);
        ballast = malloc(mib << 20);
        if (mib > 0 && ballast == NULL) {
            fprintf(stderr, "no memory for %zu MiB\n", mib);
            return 1;
        }
        memset(ballast, 1, mib << 20);
    }
    if (argc >= 4 && strcmp(argv[1], "server") == 0)
        return run_server(argv[2], atoi(argv[3]));
    if (argc >= 4 && strcmp(argv[1], "client") == 0)
        return run_client(argv[2], atoi(argv[3]), argc - 4, argv + 4);
    fprintf(stderr, "usage: %s server LINE UNIT [MIB] | client LINE UNIT OP... (LINE: a device or tcp:PORT)\n",
            argv[0]);
    return 2;
}
