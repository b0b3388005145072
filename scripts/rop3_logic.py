#!/usr/bin/env python3
"""Writes driver/blt/rop3_logic.h: the logic sequences of Rop3Table.

Every entry 00h-7Fh gets the shortest straight-line program (over the accumulator R, which
holds the source byte on entry, one temporary T, and the operands P, S, D) that computes the
entry's function before its negation: the index itself when bit 0 is clear, its complement
when bit 0 is set (bit 15 of the word, the negation, then gives the index). Programs are
packed into one byte pool; a program that already occurs in the pool is not stored again.

Run from the top of the tree: python3 scripts/rop3_logic.py > driver/blt/rop3_logic.h
"""
from collections import deque

P, S, D = 0xF0, 0xCC, 0xAA  # truth tables: bit (4p + 2s + d)
KINDS = ["LOAD", "NOT", "AND", "OR", "XOR"]
REGS = ["R", "T"]
OPERANDS = ["R", "T", "U", "P", "S", "D"]  # U, the second temporary, is never needed
SRC_VALUE = {3: P, 4: S, 5: D}
LOGIC_OFFSET = 264  # the 128 words, then the 8-byte length table
LENGTHS = [1, 2, 3, 4, 5, 6, 7, 8]


def apply(kind, a, b):
    if kind == 0:
        return b
    if kind == 1:
        return ~b & 0xFF
    if kind == 2:
        return a & b
    if kind == 3:
        return a | b
    return a ^ b


def search():
    start = (S, 0, False)
    programs = {start: ()}
    queue = deque([start])
    while queue:
        state = queue.popleft()
        program = programs[state]
        if len(program) >= 6:
            continue
        r, t, t_set = state
        for dst in range(2):
            for kind in range(5):
                for src in (5, 3, 4, 0, 1):
                    if (src == 1 or (dst == 1 and kind >= 2)) and not t_set:
                        continue
                    value = {0: r, 1: t}.get(src, SRC_VALUE.get(src))
                    regs = [r, t]
                    regs[dst] = apply(kind, regs[dst], value)
                    nxt = (regs[0], regs[1], t_set or dst == 1)
                    if nxt not in programs:
                        programs[nxt] = program + ((kind, dst, src),)
                        queue.append(nxt)
    best = {}
    for (r, _, _), program in programs.items():
        if r not in best or len(program) < len(best[r]):
            best[r] = program
    return best


def encode(op):
    kind, dst, src = op
    return kind << 5 | dst << 3 | src


def mnemonic(op):
    kind, dst, src = op
    d, s = REGS[dst], OPERANDS[src]
    if kind == 0:
        return f"{d} := {s}"
    if kind == 1:
        return f"{d} := NOT {s}"
    return f"{d} := {d} {KINDS[kind]} {s}"


def main():
    best = search()
    programs = []
    for i in range(128):
        target = i if not i & 1 else ~i & 0xFF
        programs.append(best[target])
    pool = []
    offsets = [0] * 128
    order = sorted(range(128), key=lambda i: (-len(programs[i]), i))
    for i in order:
        code = [encode(op) for op in programs[i]]
        if not code:
            continue  # no logic: offset 0
        at = next((k for k in range(len(pool) - len(code) + 1) if pool[k:k + len(code)] == code),
                  None)
        if at is None:
            at = len(pool)
            pool.extend(code)
        offsets[i] = LOGIC_OFFSET + at
    assert LOGIC_OFFSET + len(pool) <= 0x400
    out = []
    out.append("#pragma once\n")
    out.append("#include <array>\n#include <cstdint>\n")
    out.append("// Written by scripts/rop3_logic.py: the words of Rop3Table and the logic bytes they")
    out.append("// select. An entry's program computes its function before the negation of bit 15.")
    out.append("namespace orvane::driver::rop3::data {\n")
    out.append("inline constexpr std::array<uint16_t, 128> kWords = {")
    for i in range(128):
        uses_s = ((i >> 2) ^ i) & 0x33 != 0
        uses_p = ((i >> 4) ^ i) & 0x0F != 0
        word = offsets[i]
        if programs[i]:
            word |= LENGTHS.index(len(programs[i])) << 10
        word |= (0x2000 if uses_s else 0) | (0x4000 if uses_p else 0) | (0x8000 if i & 1 else 0)
        text = "; ".join(mnemonic(op) for op in programs[i]) or "none"
        out.append(f"    0x{word:04X},  // {i:02X}h: {text}")
    out.append("};\n")
    out.append(f"inline constexpr std::array<uint8_t, {len(pool)}> kLogic = {{")
    for k in range(0, len(pool), 16):
        out.append("    " + ", ".join(f"0x{b:02X}" for b in pool[k:k + 16]) + ",")
    out.append("};\n")
    out.append("}  // namespace orvane::driver::rop3::data")
    print("\n".join(out))


if __name__ == "__main__":
    main()
