<!DOCTYPE html>
<html lang="cs">
<head>
<meta charset="utf-8">
<title>COD2 v1.3 RENT – stav serveru / server status</title>
<style>
body{margin:0;padding:6px 8px;background:#000;color:#d8dcd2;font:11px/1.3 Tahoma,Verdana,"DejaVu Sans",sans-serif;overflow-x:hidden}
h1{margin:0;font-size:14px;color:#f2f5ee}
.sub{color:#7d8776;font-size:10px;margin-bottom:6px}
dl{display:grid;grid-template-columns:88px 1fr;gap:2px 6px;margin:0 0 8px}
dt{color:#7d8776}dd{margin:0}
.g{color:#8fd14f;font-weight:bold}.k{color:#d9b44a}
table{border-collapse:collapse;width:100%}
th{text-align:left;color:#8fd14f;font-size:10px;border-bottom:1px solid #4d7a22;padding:2px 3px}
td{padding:2px 3px;border-bottom:1px solid #1f241b}td.r,th.r{text-align:right}
a{color:#8fd14f}
</style>
</head>
<body>
<h1>COD2 v1.3 RENT</h1>
<div class="sub">Call of Duty 2 – 1.3 &middot; klanový server k pronájmu / clan server for rent</div>
<dl>
<dt>Adresa / Address</dt><dd>cod2.tarnhold.example:28980</dd>
<dt>Stav / State</dt><dd class="g">online</dd>
<dt>Mapa / Map</dt><dd>mp_dawnville</dd>
<dt>Typ hry / Mode</dt><dd>Search &amp; Destroy</dd>
<dt>Hráči / Players</dt><dd>8 / 16</dd>
<dt>Heslo / Password</dt><dd class="k">ano / yes (pw??)</dd>
<dt>Pronájem / Rented</dt><dd>[CZ]Vlci do 31. 12. 2008</dd>
</dl>
<table>
<tr><th>Hráč / Player</th><th class="r">Skóre</th><th class="r">Ping</th></tr>
<tr><td>[CZ]Vlk|Radek</td><td class="r">34</td><td class="r">28</td></tr>
<tr><td>[CZ]Vlk|Tonda</td><td class="r">27</td><td class="r">35</td></tr>
<tr><td>[CZ]Vlk|Mates</td><td class="r">22</td><td class="r">19</td></tr>
<tr><td>[CZ]Vlk|Kuba</td><td class="r">15</td><td class="r">41</td></tr>
<tr><td>-=SK=-Marek</td><td class="r">31</td><td class="r">52</td></tr>
<tr><td>-=SK=-Peto</td><td class="r">24</td><td class="r">47</td></tr>
<tr><td>-=SK=-Juro</td><td class="r">18</td><td class="r">60</td></tr>
<tr><td>-=SK=-Lubo</td><td class="r">9</td><td class="r">55</td></tr>
</table>
<p><a href="index.php">&laquo; všechny servery / all servers</a></p>
</body>
</html>
