#!/usr/bin/env python3
"""Writes the seed corpora of the fuzz targets (corpus/<target>/seed_*). Rerun after changing
it; inputs that fuzzing found stay beside the seeds under their own names."""
import io
import os
import shutil
import struct
import zipfile

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))


def write(target, name, data):
    folder = os.path.join(HERE, "corpus", target)
    os.makedirs(folder, exist_ok=True)
    if isinstance(data, str):
        data = data.encode("utf-8")
    with open(os.path.join(folder, "seed_" + name), "wb") as f:
        f.write(data)


HEADER = ('<?xml version="1.0" encoding="utf-8"?>\n<skin version="1.2">'
          '<name value="水墨"/><author value="墨川"/><time value="2024-01-02"/>'
          '<email value="a@b.c"/><version value="1.0"/><discrip value="说明"/>'
          '<guid value="{0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0}"/><account value="ink"/></skin>')


def make_zip(entries, method=zipfile.ZIP_DEFLATED):
    out = io.BytesIO()
    with zipfile.ZipFile(out, "w", method) as z:
        for name, data, mode in entries:
            info = zipfile.ZipInfo(name, (2024, 1, 2, 3, 4, 6))
            info.compress_type = method
            if mode is not None:
                info.create_system = 3
                info.external_attr = mode << 16
            if name.endswith("/"):
                info.external_attr |= 0x10
            z.writestr(info, data)
    return out.getvalue()


def zips():
    png = bytes.fromhex("89504e470d0a1a0a0000000d49484452000000010000000108060000001f15c489"
                        "0000000d49444154789c6360f8cfc0f01f0005ff02fea7d9a8b60000000049454e44ae426082")
    return {
        "skin": make_zip([("skin.xml", HEADER, None), ("images/", b"", None),
                          ("images/bg.png", png, None)]),
        "stored": make_zip([("skin.xml", HEADER, None), ("a/b/c", b"abc", None)],
                           zipfile.ZIP_STORED),
        "backslashes": make_zip([("\\skin.xml", HEADER, None), ("images\\bg.png", png, None)]),
        "dotdot": make_zip([("../escape.txt", b"x", None), ("skin.xml", HEADER, None)]),
        "absolute": make_zip([("/tmp/escape.txt", b"x", None)]),
        "link": make_zip([("images", b"/tmp", 0o120777), ("images/bg.png", png, None)]),
        "empty": make_zip([]),
    }


def main():
    for name, data in zips().items():
        write("zip_package", name, data)
        write("extract", "zip_" + name, b"\x00" + data)
    write("extract", "zip_images", b"\x01" + zips()["skin"])
    write("extract", "zip_abc", b"\x02" + zips()["stored"])
    for skin in ("classic", "bamboo", "ink"):
        with open(os.path.join(ROOT, "skin", skin + ".qzs"), "rb") as f:
            data = f.read()
        target = "doc_package" if data.startswith(b"\xd0\xcf\x11\xe0") else "zip_package"
        write(target, skin, data)
        write("extract", skin, b"\x00" + data)
        write("shared_section", skin,
              struct.pack("<I", 80 + len(data)) + bytes(76) + data)
    with open(os.path.join(ROOT, "skin", "ink.qzs"), "rb") as f:
        ink = f.read()
    write("doc_package", "ink_cut", ink[:1536])
    write("extract", "ink_images", b"\x01" + ink)
    write("shared_section", "size_too_big", struct.pack("<I", 1000) + bytes(76) + b"PK\x03\x04")
    write("shared_section", "size_too_small", struct.pack("<I", 80) + bytes(76))

    write("header", "full", HEADER)
    write("header", "no_declaration", '<skin version="2.5"><guid value="{X}"/><name value="n"/></skin>')
    write("header", "long_name", '<skin><name value="' + "长" * 100 + '"/></skin>')
    write("header", "entities", '<skin version="-1.70000"><name value="&lt;&amp;&#x4E2D;&#20013;"/>'
                                '<!-- c --><![CDATA[x]]></skin>')

    write("registry", "hive", '; TovirInput registry hive HKEY_CURRENT_USER\n\n[]\n"root"=dword:00000001\n\n'
          '[Software]\n\n[Software\\TovirInput]\n"RimeUserDir"=sz:"/home/me/rime"\n'
          '"HotkeyVirtual"=dword:000000de\n@=sz:"the key\'s default value"\n'
          '"Bin"=hex:01,ab,ff\n"Empty"=hex:\n"Multi"=multi_sz:"a","b\\"c"\n'
          '"Expand"=expand_sz:"%HOME%\\\\x\\n\\r\\t\\x41"\n"None"=multi_sz:\n')
    write("registry", "classes", '[.qzs]\n@=sz:"TovirInputSkinFile"\n\n[TovirInputSkinFile\\shell\\open\\command]\n'
          '@=sz:"\\"/opt/tovir/tovirinput-deployer\\" \\"%1\\""\n')
    write("registry", "cases", '[A\\b]\n"X"=sz:"1"\n[a\\B\\c]\n"x"=sz:"2"\n; comment\n\n[z]\n[Y]\n')

    for i, line in enumerate([
            "", "/deploy", "/dict", "/sync", "/install --page page_dict", "/cfgwizard",
            "/about", "/symbols --scale 200", "setcfg --wubipinyin wubi --defaultime 1",
            "/getcfg", "compile_imports", "/transferconfig02", "/home/u/x.qzs /silent",
            "/regskinfile", "/unregskinfile", "/rebuildskinlistfile", "C:\\a\\b.qzs",
            "/utildict", "--x y", "  /deploy  ", "unknown", "/try --serve", "/try"]):
        write("command_line", "%02d" % i, line)

    write("symbol_catalogue", "small", '{"符号": {"标点符号": {"punc-FF0C": {"name": "中文逗号", '
          '"value": "\\uFF0C", "xIndex": "0", "yIndex": "0"}, "punc-3002": {"name": "句号", '
          '"value": "。", "xIndex": "3", "yIndex": "1", "pinYin": "juhao", "numKey": "1"}}, '
          '"数学": {"m-1": {"name": "加", "value": "+", "xIndex": "11", "yIndex": "0"}, '
          '"m-2": {"value": "\\uD83D\\uDE00", "xIndex": "0", "yIndex": "5000"}}}}')
    write("symbol_catalogue", "bad_escape", '{"符号": {"a": {"k": {"value": "\\u12"}}}}')
    write("symbol_catalogue", "empty", "{}")

    words = "# 注释\n词组\tci zu\t123\n中文\tzhong'wen\nni'hao 你好 7\r\nxi`an 西安\n\nbad line\n"
    write("word_list", "utf8", words)
    write("word_list", "utf8_bom", b"\xef\xbb\xbf" + words.encode())
    write("word_list", "utf16le_bom", b"\xff\xfe" + words.encode("utf-16-le"))
    write("word_list", "utf16be", words.encode("utf-16-be"))

    phrases = ("# Rime table\r\n# coding: utf-8\r\n#@/db_name  custom_phrase_user.txt\r\n"
               "#@/db_type\ttabledb\r\n# no comment\r\n\r\n你好\tnh\t1\r\n第一行\\n第二行\tdh\t-3\r\n"
               ";注释\tx\t1\r\n 空格\tk\t1\r\n零\tl\t0\r\n十\ts\t10\r\n缺\tq\r\n")
    write("phrases", "user", phrases)
    write("phrases", "predefined", "# header\nmore header\n\n好\th\t2\n")


if __name__ == "__main__":
    main()
