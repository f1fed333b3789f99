<!DOCTYPE html>
<html lang="cs">
<head>
<meta charset="utf-8">
<title>Tarnhold – stav serverů / server status</title>
<style>
body{margin:0;padding:4px 6px;background:#000;color:#d8dcd2;font:11px/1.15 Tahoma,Verdana,"DejaVu Sans",sans-serif;overflow-x:hidden}
h1{margin:0 0 3px;font-size:12px;color:#f2f5ee;display:flex;justify-content:space-between;align-items:baseline;white-space:nowrap}
h1 span{color:#7d8776;font-weight:normal;font-size:9px}
table{border-collapse:collapse;width:100%;table-layout:fixed}
td{padding:1px 2px;border-bottom:1px solid #1f241b;vertical-align:top;white-space:nowrap;overflow:hidden;text-overflow:ellipsis}
td.n{width:55%}td.m{width:30%;color:#aab3a1;font-size:9px;padding-top:2px}td.p{text-align:right;font-weight:bold}
b{color:#f2f5ee}a{color:inherit;text-decoration:none}
.a{display:block;color:#6f7868;font-size:9px}
.g{color:#8fd14f}.e{color:#6f7868}.k{color:#d9b44a;font-size:9px}
.sum{margin-top:3px;color:#7d8776;font-size:9px;text-align:right}
</style>
</head>
<body>
<h1>Stav serverů / Server status <span>15. 12. 2008 21:40</span></h1>
<table>
<tr><td class="n"><b>TH^AIM/AWP</b><span class="a">cs1.tarnhold.example:27016</span></td><td class="m">CS 1.6<br>awp_india</td><td class="p g">9/16</td></tr>
<tr><td class="n"><b>TH^CLASSIC</b><span class="a">cs1.tarnhold.example:27015</span></td><td class="m">CS 1.6<br>de_dust2</td><td class="p g">18/24</td></tr>
<tr><td class="n"><b>TH^FUN</b><span class="a">cs1.tarnhold.example:27018</span></td><td class="m">CS 1.6<br>fy_iceworld</td><td class="p g">11/20</td></tr>
<tr><td class="n"><b>TH^GunGame</b><span class="a">cs2.tarnhold.example:27112</span></td><td class="m">CS 1.6<br>de_inferno</td><td class="p g">14/24</td></tr>
<tr><td class="n"><b>TH^RENT</b> <span class="k">[pw]</span><span class="a">cs2.tarnhold.example:27101</span></td><td class="m">CS 1.6<br>de_nuke</td><td class="p e">0/12</td></tr>
<tr><td class="n"><b>CoD Hurtgen rifle only</b><span class="a">cod.tarnhold.example:28963</span></td><td class="m">CoD<br>mp_hurtgen</td><td class="p g">12/24</td></tr>
<tr><td class="n"><b>CoD RENT</b> <span class="k">[pw]</span><span class="a">cod.tarnhold.example:28965</span></td><td class="m">CoD<br>mp_carentan</td><td class="p e">0/16</td></tr>
<tr><td class="n"><b>CoD2 1.0 Public server</b><span class="a">cod2.tarnhold.example:28971</span></td><td class="m">CoD2 1.0<br>mp_toujane</td><td class="p g">15/24</td></tr>
<tr><td class="n"><b>COD2 v1.0 RENT</b> <span class="k">[pw]</span><span class="a">cod2.tarnhold.example:28981</span></td><td class="m">CoD2 1.0<br>mp_burgundy</td><td class="p e">0/16</td></tr>
<tr><td class="n"><b>CoD2 1.3 No fog</b><span class="a">cod2.tarnhold.example:28970</span></td><td class="m">CoD2 1.3<br>mp_carentan</td><td class="p g">21/32</td></tr>
<tr><td class="n"><b><a href="ip11.php">COD2 v1.3 RENT</a></b> <span class="k">[pw]</span><span class="a">cod2.tarnhold.example:28980</span></td><td class="m">CoD2 1.3<br>mp_dawnville</td><td class="p g">8/16</td></tr>
<tr><td class="n"><b>AVP2</b><span class="a">avp.tarnhold.example:27888</span></td><td class="m">AvP 2<br>Outpost</td><td class="p g">4/16</td></tr>
<tr><td class="n"><b>UT</b><span class="a">ut.tarnhold.example:7777</span></td><td class="m">UT<br>DM-Deck16][</td><td class="p g">5/16</td></tr>
<tr><td class="n"><b>UT2004</b><span class="a">ut.tarnhold.example:8778</span></td><td class="m">UT2004<br>ONS-Torlan</td><td class="p g">6/16</td></tr>
</table>
<div class="sum">Hráčů online / players online: 123</div>
</body>
</html>
