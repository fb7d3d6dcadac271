#!/usr/bin/env python3
# Makes the page installable and able to open offline: copies the app's icons beside it, writes the
# web app manifest, lists every file of the build with a build id for the service worker, and writes
# each compressible file's precompressed copies beside it (name.br, name.gz) for the server to send.
import gzip
import hashlib
import json
import os
import shutil
import struct
import sys

# Not cached: the service worker and its list are fetched fresh to find a new build.
NOT_CACHED = {'service-worker.js', 'precache.js'}
PACKED = ('.br', '.gz')  # the precompressed copies: never listed, the browser caches what they decode to
COMPRESSIBLE = ('.html', '.js', '.css', '.wasm', '.data', '.ttf', '.json', '.webmanifest', '.txt')
BACKGROUND = '#2a120c'  # the page's own (page.css), shown while it starts from the home screen


def precompress(site, files):
    """name.gz and name.br beside each compressible file, where they are smaller; made again only when
    the file is newer. Brotli at its best for files up to 4 MiB (seconds), a faster level beyond."""
    import brotli  # Debian's python3-brotli
    for rel in files:
        path = os.path.join(site, rel)
        if not rel.endswith(COMPRESSIBLE) or os.path.getsize(path) < 1024:
            continue
        data = None
        for suffix, pack in (('.gz', lambda b: gzip.compress(b, 9, mtime=0)),
                             ('.br', lambda b: brotli.compress(b, quality=11 if len(b) <= 4 << 20 else 9))):
            packed = path + suffix
            if os.path.exists(packed) and os.path.getmtime(packed) >= os.path.getmtime(path):
                continue
            data = data if data is not None else open(path, 'rb').read()
            smaller = pack(data)
            if len(smaller) < 0.95 * len(data):
                with open(packed + '.tmp', 'wb') as f:
                    f.write(smaller)
                os.replace(packed + '.tmp', packed)
            elif os.path.exists(packed):
                os.remove(packed)


def png_size(path):
    with open(path, 'rb') as f:
        head = f.read(24)
    if head[:8] != b'\x89PNG\r\n\x1a\n':
        sys.exit(f'make-offline: {path} is not a PNG')
    return struct.unpack('>II', head[16:24])


def main():
    if len(sys.argv) != 4:
        sys.exit('usage: make-offline.py ICONS_DIR MASKABLE_ICON SITE_DIR')
    icons_dir, maskable, site = sys.argv[1:]
    icons = []
    os.makedirs(os.path.join(site, 'icons'), exist_ok=True)
    for size_dir in sorted(os.listdir(icons_dir)):
        source = os.path.join(icons_dir, size_dir, 'apps', 'guzheng.png')
        if not os.path.isfile(source):
            continue
        width, height = png_size(source)
        name = f'icons/guzheng-{width}x{height}.png'
        shutil.copyfile(source, os.path.join(site, name))
        icons.append({'src': name, 'sizes': f'{width}x{height}', 'type': 'image/png', 'purpose': 'any'})
    if not icons:
        sys.exit(f'make-offline: no <n>x<n>/apps/guzheng.png under {icons_dir}')
    sizes = {icon['sizes'] for icon in icons}
    if not {'192x192', '512x512'} <= sizes:
        sys.exit(f'make-offline: the manifest needs 192 and 512 px icons; {icons_dir} has {sorted(sizes)}')
    width, height = png_size(maskable)
    name = f'icons/guzheng-maskable-{width}x{height}.png'
    shutil.copyfile(maskable, os.path.join(site, name))
    icons.append({'src': name, 'sizes': f'{width}x{height}', 'type': 'image/png', 'purpose': 'maskable'})
    manifest = {
        'id': './',
        'name': '古筝 Guzheng',
        'description': '用手指弹奏的二十一弦古筝 A 21-string Chinese zither to play with your fingers',
        'short_name': '古筝',
        'start_url': './',
        'scope': './',
        'display': 'fullscreen',
        'orientation': 'landscape',
        'background_color': BACKGROUND,
        'theme_color': '#7a1612',
        'icons': icons,
    }
    with open(os.path.join(site, 'manifest.webmanifest'), 'w', encoding='utf-8') as f:
        json.dump(manifest, f, ensure_ascii=False, indent=1)

    files = []
    for root, _, names in os.walk(site):
        for name in names:
            rel = os.path.relpath(os.path.join(root, name), site).replace(os.sep, '/')
            if rel not in NOT_CACHED and not rel.endswith(PACKED) and not rel.endswith('.tmp'):
                files.append(rel)
    files.sort()
    digest = hashlib.sha256()
    for rel in files:
        digest.update(rel.encode() + b'\0')
        with open(os.path.join(site, rel), 'rb') as f:
            digest.update(hashlib.sha256(f.read()).digest())
    build = {'id': digest.hexdigest()[:16], 'files': files}
    with open(os.path.join(site, 'precache.js'), 'w', encoding='utf-8') as f:
        f.write('// Every file of this build and its id (written by the build).\n')
        f.write('self.GZ_BUILD = ' + json.dumps(build, indent=1) + ';\n')
    precompress(site, files + ['precache.js', 'service-worker.js'])


main()
