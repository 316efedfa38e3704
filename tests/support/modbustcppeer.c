/*
 * A libmodbus TCP peer for tests and benchmarks, on 127.0.0.1.
 *
 *   modbustcppeer server PORT [DELAY_MS]
 *       Serves 2000 coils, discrete inputs, holding and input registers to
 *       any number of clients at once, any unit. Holding register i starts
 *       at i, input register i at 1000 + i, discrete input i at i % 2, coil i
 *       at 0. Prints READY once listening, then one line per request:
 *           REQ <ms> <unit, function code and data in hex>
 *       (ms since the server started) and, after a write inside the tables,
 *           STORE co|hr <first address> <value> <value> ...
 *       with the values of the written range as they now stand. With
 *       DELAY_MS each answer leaves that many ms after its request came,
 *       as a slow device answers.
 *   modbustcppeer count PORT EVERY
 *       Serves the same tables without a line per request; prints READY,
 *       then after every EVERY requests
 *           AT <requests so far> <ms since the server started>
 *       and takes lines on its standard input, so a benchmark can count
 *       the client's work over an exact number of requests:
 *           hold N   answers the request held, if any, and holds the one
 *                    that comes after N more answers: it is read and not
 *                    answered, and the server prints
 *                        HELD <requests answered so far>
 *           free     answers the request held, if any, and holds no more.
 *   modbustcppeer bench PORT ROUNDS COUNT
 *       As a client of unit 1: ROUNDS times, reads holding registers 0 to
 *       COUNT - 1 in requests of at most 125; prints
 *           BENCH <rounds> <requests> <ms>
 *   modbustcppeer churn PORT TRIES PAUSE_MS ADDR
 *       As a client of unit 1: TRIES times connects, reads holding register
 *       ADDR and closes, PAUSE_MS apart; one line a try:
 *           TRY <n> OK <value>
 *           TRY <n> CLOSED       the server ended the connection unanswered
 *           TRY <n> ERR <text>   anything else (a time-out, an exception)
 *       then DONE.
 */
#include <modbus.h>

#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/select.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

#define AREA_SIZE 2000

static long elapsed_ms(const struct timespec *start)
{
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return (now.tv_sec - start->tv_sec) * 1000 + (now.tv_nsec - start->tv_nsec) / 1000000;
}

static int get16(const uint8_t *p)
{
    return (p[0] << 8) | p[1];
}

static void print_request(long ms, const uint8_t *pdu, int len)
{
    printf("REQ %ld ", ms);
    for (int i = 0; i < len; ++i)
        printf("%02X", pdu[i]);
    printf("\n");
}

/* pdu: unit, function code, data. */
static void print_store(const uint8_t *pdu, int len, const modbus_mapping_t *map)
{
    if (len < 6)
        return;
    const int fc = pdu[1];
    const int addr = get16(pdu + 2);
    int count = 1;
    if (fc == 15 || fc == 16)
        count = get16(pdu + 4);
    else if (fc != 5 && fc != 6)
        return;
    if (addr + count > AREA_SIZE)
        return;
    const int coils = fc == 5 || fc == 15;
    printf("STORE %s %d", coils ? "co" : "hr", addr);
    for (int i = 0; i < count; ++i)
        printf(" %d", coils ? map->tab_bits[addr + i] : map->tab_registers[addr + i]);
    printf("\n");
}

static void sleep_ms(int ms)
{
    struct timespec pause = {ms / 1000, (long)(ms % 1000) * 1000000L};
    while (nanosleep(&pause, &pause) == -1 && errno == EINTR) {
    }
}

/* Count mode: the requests answered, and one read and not answered yet
 * (see "hold"). */
struct counter {
    long requests;
    int every;
    struct timespec start;
    long hold_at;                /* -1: none is held */
    int held_fd;                 /* -1 while none is held */
    int held_length;
    uint8_t held_query[MODBUS_TCP_MAX_ADU_LENGTH];
    char line[64];               /* a command line read in part */
    size_t line_length;
};

static void count_answer(struct counter *counter)
{
    if (++counter->requests % counter->every == 0) {
        printf("AT %ld %ld\n", counter->requests, elapsed_ms(&counter->start));
        fflush(stdout);
    }
}

static void answer_held(modbus_t *ctx, struct counter *counter, modbus_mapping_t *map)
{
    if (counter->held_fd < 0)
        return;
    modbus_set_socket(ctx, counter->held_fd);
    modbus_reply(ctx, counter->held_query, counter->held_length, map);
    counter->held_fd = -1;
    count_answer(counter);
}

static void run_command(modbus_t *ctx, struct counter *counter, modbus_mapping_t *map, const char *line)
{
    long count = 0;
    if (sscanf(line, "hold %ld", &count) == 1 && count > 0) {
        answer_held(ctx, counter, map);
        counter->hold_at = counter->requests + count;
    } else if (strncmp(line, "free", 4) == 0) {
        answer_held(ctx, counter, map);
        counter->hold_at = -1;
    }
}

/* Takes the command lines the standard input holds; false once it has
 * ended (whatever is held is answered then). */
static int take_commands(modbus_t *ctx, struct counter *counter, modbus_mapping_t *map)
{
    char buffer[256];
    const ssize_t length = read(STDIN_FILENO, buffer, sizeof(buffer));
    if (length <= 0) {
        if (length < 0 && errno == EINTR)
            return 1;
        counter->hold_at = -1;
        answer_held(ctx, counter, map);
        return 0;
    }
    for (ssize_t i = 0; i < length; ++i) {
        if (buffer[i] != '\n') {
            if (counter->line_length + 1 < sizeof(counter->line))
                counter->line[counter->line_length++] = buffer[i];
            continue;
        }
        counter->line[counter->line_length] = '\0';
        run_command(ctx, counter, map, counter->line);
        counter->line_length = 0;
    }
    return 1;
}

static int run_server(int port, int every, int delay_ms)
{
    modbus_t *ctx = modbus_new_tcp("127.0.0.1", port);
    modbus_mapping_t *map = modbus_mapping_new(AREA_SIZE, AREA_SIZE, AREA_SIZE, AREA_SIZE);
    if (ctx == NULL || map == NULL) {
        fprintf(stderr, "setup: %s\n", modbus_strerror(errno));
        return 1;
    }
    for (int i = 0; i < AREA_SIZE; ++i) {
        map->tab_registers[i] = (uint16_t)i;
        map->tab_input_registers[i] = (uint16_t)(1000 + i);
        map->tab_input_bits[i] = (uint8_t)(i % 2);
    }
    const int listener = modbus_tcp_listen(ctx, 16);
    if (listener == -1) {
        fprintf(stderr, "listen %d: %s\n", port, modbus_strerror(errno));
        return 1;
    }
    struct timespec start;
    clock_gettime(CLOCK_MONOTONIC, &start);
    printf("READY\n");
    fflush(stdout);

    fd_set sockets;
    FD_ZERO(&sockets);
    FD_SET(listener, &sockets);
    int max_fd = listener;
    uint8_t query[MODBUS_TCP_MAX_ADU_LENGTH];
    const int header = modbus_get_header_length(ctx);
    struct counter counter;
    memset(&counter, 0, sizeof(counter));
    counter.every = every;
    counter.start = start;
    counter.hold_at = -1;
    counter.held_fd = -1;
    /* Count mode takes commands on the standard input, if it has one. */
    int commands = every > 0 && fcntl(STDIN_FILENO, F_GETFD) != -1;
    for (;;) {
        /* While a request is held, only commands are taken. */
        fd_set ready;
        FD_ZERO(&ready);
        if (counter.held_fd < 0)
            ready = sockets;
        if (commands)
            FD_SET(STDIN_FILENO, &ready);
        if (select(max_fd + 1, &ready, NULL, NULL, NULL) == -1) {
            if (errno == EINTR)
                continue;
            break;
        }
        if (commands && FD_ISSET(STDIN_FILENO, &ready)) {
            commands = take_commands(ctx, &counter, map);
            continue;
        }
        for (int fd = 0; fd <= max_fd && counter.held_fd < 0; ++fd) {
            if (!FD_ISSET(fd, &ready))
                continue;
            if (fd == listener) {
                const int client = accept(listener, NULL, NULL);
                if (client != -1) {
                    FD_SET(client, &sockets);
                    if (client > max_fd)
                        max_fd = client;
                }
                continue;
            }
            modbus_set_socket(ctx, fd);
            const int rc = modbus_receive(ctx, query);
            if (rc > 0 && every > 0 && counter.requests == counter.hold_at) {
                counter.held_fd = fd;
                counter.held_length = rc;
                memcpy(counter.held_query, query, (size_t)rc);
                printf("HELD %ld\n", counter.requests);
                fflush(stdout);
            } else if (rc > 0 && every > 0) {
                modbus_reply(ctx, query, rc, map);
                count_answer(&counter);
            } else if (rc > 0) {
                /* header - 1: the unit byte ends the MBAP header. */
                print_request(elapsed_ms(&start), query + header - 1, rc - header + 1);
                if (delay_ms > 0)
                    sleep_ms(delay_ms);
                modbus_reply(ctx, query, rc, map);
                print_store(query + header - 1, rc - header + 1, map);
                fflush(stdout);
            } else if (rc == -1) {
                close(fd);
                FD_CLR(fd, &sockets);
            }
        }
    }
    modbus_mapping_free(map);
    modbus_free(ctx);
    return 0;
}

static int run_bench(int port, int rounds, int count)
{
    modbus_t *ctx = modbus_new_tcp("127.0.0.1", port);
    if (ctx == NULL || modbus_connect(ctx) == -1) {
        fprintf(stderr, "connect %d: %s\n", port, modbus_strerror(errno));
        return 1;
    }
    modbus_set_slave(ctx, 1);
    uint16_t regs[125];
    int requests = 0;
    struct timespec start;
    clock_gettime(CLOCK_MONOTONIC, &start);
    for (int r = 0; r < rounds; ++r) {
        for (int addr = 0; addr < count; addr += 125) {
            const int n = count - addr < 125 ? count - addr : 125;
            if (modbus_read_registers(ctx, addr, n, regs) != n) {
                fprintf(stderr, "read: %s\n", modbus_strerror(errno));
                return 1;
            }
            ++requests;
        }
    }
    printf("BENCH %d %d %ld\n", rounds, requests, elapsed_ms(&start));
    modbus_close(ctx);
    modbus_free(ctx);
    return 0;
}

static int run_churn(int port, int tries, int pause_ms, int addr)
{
    for (int n = 1; n <= tries; ++n) {
        modbus_t *ctx = modbus_new_tcp("127.0.0.1", port);
        if (ctx == NULL)
            return 1;
        modbus_set_slave(ctx, 1);
        modbus_set_response_timeout(ctx, 3, 0);
        uint16_t value = 0;
        int rc = modbus_connect(ctx);
        if (rc != -1)
            rc = modbus_read_registers(ctx, addr, 1, &value);
        const int error = errno;
        if (rc == 1)
            printf("TRY %d OK %u\n", n, value);
        else if (error == ECONNRESET || error == EPIPE || error == ECONNABORTED)
            printf("TRY %d CLOSED\n", n);
        else
            printf("TRY %d ERR %s\n", n, modbus_strerror(error));
        fflush(stdout);
        modbus_close(ctx);
        modbus_free(ctx);
        const struct timespec pause = {pause_ms / 1000, (pause_ms % 1000) * 1000000L};
        nanosleep(&pause, NULL);
    }
    printf("DONE\n");
    return 0;
}

int main(int argc, char **argv)
{
    if ((argc == 3 || argc == 4) && strcmp(argv[1], "server") == 0)
        return run_server(atoi(argv[2]), 0, argc == 4 ? atoi(argv[3]) : 0);
    if (argc == 4 && strcmp(argv[1], "count") == 0 && atoi(argv[3]) > 0)
        return run_server(atoi(argv[2]), atoi(argv[3]), 0);
    if (argc == 5 && strcmp(argv[1], "bench") == 0)
        return run_bench(atoi(argv[2]), atoi(argv[3]), atoi(argv[4]));
    if (argc == 6 && strcmp(argv[1], "churn") == 0)
        return run_churn(atoi(argv[2]), atoi(argv[3]), atoi(argv[4]), atoi(argv[5]));
    fprintf(stderr, "usage: %s server PORT [DELAY_MS] | count PORT EVERY | bench PORT ROUNDS COUNT"
                    " | churn PORT TRIES PAUSE_MS ADDR\n", argv[0]);
    return 2;
}
