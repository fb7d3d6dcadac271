#!/usr/bin/env python3
# Makes the page installable and able to open offline: copies the app's icons beside it, writes the
# web app manifest, and lists every file of the build with a build id for the service worker.
import hashlib
import json
import os
import shutil
import struct
import sys

# Not cached: the service worker and its list are fetched fresh to find a new build.
NOT_CACHED = {'service-worker.js', 'precache.js'}


def png_size(path):
    with open(path, 'rb') as f:
        head = f.read(24)
    if head[:8] != b'\x89PNG\r\n\x1a\n':
        sys.exit(f'make-offline: {path} is not a PNG')
    return struct.unpack('>II', head[16:24])


def main():
    if len(sys.argv) != 3:
        sys.exit('usage: make-offline.py ICONS_DIR SITE_DIR')
    icons_dir, site = sys.argv[1], sys.argv[2]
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
    manifest = {
        'name': '古筝 Guzheng',
        'short_name': '古筝',
        'start_url': './',
        'scope': './',
        'display': 'fullscreen',
        'orientation': 'landscape',
        'background_color': '#1a0d08',
        'theme_color': '#7a1612',
        'icons': icons,
    }
    with open(os.path.join(site, 'manifest.webmanifest'), 'w', encoding='utf-8') as f:
        json.dump(manifest, f, ensure_ascii=False, indent=1)

    files = []
    for root, _, names in os.walk(site):
        for name in names:
            rel = os.path.relpath(os.path.join(root, name), site).replace(os.sep, '/')
            if rel not in NOT_CACHED:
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


main()
