<!DOCTYPE html>
<html lang="cs">
<head>
<meta charset="utf-8">
<title>Tarnhold – Novinky / News</title>
<style>
body{margin:0;padding:8px 10px;background:#000;color:#d8dcd2;font:12px/1.4 Tahoma,Verdana,"DejaVu Sans",sans-serif}
h1{margin:0 0 6px;font-size:15px;color:#f2f5ee;border-bottom:2px solid #4d7a22;padding-bottom:3px}
.item{display:grid;grid-template-columns:1fr 1fr;gap:10px;margin-bottom:8px;padding-bottom:6px;border-bottom:1px solid #1f241b}
.date{grid-column:1/3;color:#8fd14f;font-weight:bold;font-size:11px}
.en{color:#aab3a1}
p{margin:0}
</style>
</head>
<body>
<h1>Novinky / News</h1>
<div class="item"><div class="date">15. 12. 2008 – Vorbix 1.8.3</div>
<p>Nová verze launcheru: rychlejší start, opravené počítadlo online hráčů a čeština i angličtina v jednom.</p>
<p class="en">A new launcher release: faster start, a fixed online counter, and Czech and English in one program.</p></div>
<div class="item"><div class="date">2. 12. 2008 – CoD2 1.3 No fog</div>
<p>Nová rotace map: Toujane, Burgundy, Carentan a Dawnville. Hrajeme každý večer od 19:00.</p>
<p class="en">New map rotation: Toujane, Burgundy, Carentan and Dawnville. We play every evening from 7 pm.</p></div>
<div class="item"><div class="date">28. 11. 2008 – TH^GunGame</div>
<p>GunGame se přestěhoval na druhý stroj. Ve Vorbixu stačí kliknout na Join Now, adresa se změnila sama.</p>
<p class="en">GunGame moved to our second machine. In Vorbix just click Join Now; the address changed by itself.</p></div>
<div class="item"><div class="date">20. 11. 2008 – RENT</div>
<p>Klanové servery k pronájmu pro CS 1.6, CoD a CoD2. Heslo zadej do políčka vedle tlačítka Join.</p>
<p class="en">Clan servers for rent for CS 1.6, CoD and CoD2. Type the password into the box beside the Join button.</p></div>
</body>
</html>
