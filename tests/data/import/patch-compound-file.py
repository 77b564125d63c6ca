# Derives damaged or differently stored fixtures from files LibreOffice wrote, changing bytes in
# place inside their compound-file streams:
#   compressed SRC.doc DST.doc       the one Unicode piece becomes a compressed (cp1252) piece,
#                                    as Word stores Western text (fc doubles and gets bit 30)
#   huge-dimensions SRC.xls DST.xls  the first DIMENSIONS record claims 65536 rows x 256 columns
#   broken-record SRC.xls DST.xls    the record after BOF claims 65520 bytes
import struct, sys
mode, src, dst = sys.argv[1], sys.argv[2], sys.argv[3]
data = bytearray(open(src, 'rb').read())
hdr = data[:512]
ssz = 1 << struct.unpack_from('<H', hdr, 30)[0]; mssz = 1 << struct.unpack_from('<H', hdr, 32)[0]
nfat = struct.unpack_from('<I', hdr, 44)[0]; dirstart = struct.unpack_from('<I', hdr, 48)[0]
minicut = struct.unpack_from('<I', hdr, 56)[0]; minifat = struct.unpack_from('<I', hdr, 60)[0]
difat = list(struct.unpack_from('<109I', hdr, 76))[:nfat]
secoff = lambda i: 512 + i * ssz
fat = []
for s in difat: fat += struct.unpack_from('<%dI' % (ssz // 4), data, secoff(s))
def chain(s):
    out = []
    while s < 0xFFFFFFFA: out.append(s); s = fat[s]
    return out
def chainbytes(s): return b''.join(bytes(data[secoff(x):secoff(x) + ssz]) for x in chain(s))
d = chainbytes(dirstart); ents = {}
for i in range(len(d) // 128):
    e = d[i * 128:(i + 1) * 128]; nl = struct.unpack_from('<H', e, 64)[0]
    ents[e[:nl].decode('utf-16le').rstrip('\0')] = struct.unpack_from('<II', e, 116)
rootsecs = chain(ents['Root Entry'][0])
mf = []
for s in chain(minifat) if minifat < 0xFFFFFFFA else []: mf += struct.unpack_from('<%dI' % (ssz // 4), data, secoff(s))
def offsets(name):
    s, size = ents[name]
    offs = []
    if size < minicut:
        while s < 0xFFFFFFFA:
            pos = s * mssz; offs += [secoff(rootsecs[(pos + k) // ssz]) + (pos + k) % ssz for k in range(mssz)]; s = mf[s]
    else:
        for x in chain(s): offs += range(secoff(x), secoff(x) + ssz)
    return offs[:size]
rd = lambda offs, a, n: bytes(data[o] for o in offs[a:a + n])
def wr(offs, a, b):
    for k, v in enumerate(b): data[offs[a + k]] = v
if mode == 'compressed':
    wd = offsets('WordDocument')
    flags = struct.unpack('<H', rd(wd, 10, 2))[0]
    tb = offsets('1Table' if flags & 0x200 else '0Table')
    fc, lcb = struct.unpack('<II', rd(wd, 0x1A2, 8))
    clx = rd(tb, fc, lcb); pos = 0
    while clx[pos] == 1: pos += 3 + struct.unpack_from('<H', clx, pos + 1)[0]
    l = struct.unpack_from('<I', clx, pos + 1)[0]; plc = fc + pos + 5; n = (l - 4) // 12
    assert n == 1
    cp0, cp1 = struct.unpack('<II', rd(tb, plc, 8))
    pcdfc = plc + 4 * (n + 1) + 2
    tfc = struct.unpack('<I', rd(tb, pcdfc, 4))[0]; assert not tfc & 0x40000000
    text = rd(wd, tfc, 2 * (cp1 - cp0)).decode('utf-16le')
    wr(wd, tfc, text.encode('cp1252'))
    wr(tb, pcdfc, struct.pack('<I', (tfc * 2) | 0x40000000))
else:
    bk = offsets('Workbook'); at = 0; done = False
    while at + 4 <= len(bk) and not done:
        t, ln = struct.unpack('<HH', rd(bk, at, 4))
        if mode == 'huge-dimensions' and t == 0x0200 and ln == 14:
            wr(bk, at + 4, struct.pack('<IIHH', 0, 65536, 0, 256)); done = True
        if mode == 'broken-record' and t != 0x0809:
            wr(bk, at + 2, struct.pack('<H', 0xFFF0)); done = True
        at += 4 + ln
    assert done
open(dst, 'wb').write(data)
